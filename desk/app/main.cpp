// The desk program PELORIN: splash, main window, data module and the long-lived
// dialogs, the window loop, then the data module's end (settings written). A start whose
// archive server cannot serve ends here, writing nothing; so does a run whose archive
// another desk restored meanwhile.

#include <QApplication>
#include <QTimer>
#include <memory>

#include "desk/core/context/ProgramLog.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskStart.h"
#include "desk/core/frame/EscapedErrors.h"
#include "desk/gui/DesktopShell.h"
#include "desk/gui/HintStyle.h"
#include "desk/gui/ItalianLocale.h"
#include "desk/gui/TdlgAboutBox.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "desk/gui/TfrmMain.h"
#include "desk/gui/WaitCursor.h"
#include "desk/gui/WaitWindow.h"
#include "desk/gui/WidgetMessages.h"

namespace {

// An error that escapes a handler is told and the program goes on: nothing may cross
// the window loop.
class DeskApplication : public QApplication {
 public:
  using QApplication::QApplication;
  void tellEscapedErrorsBy(pelorin::EscapedErrors* errors) { errors_ = errors; }
  bool notify(QObject* receiver, QEvent* event) override {
    if (!errors_) return QApplication::notify(receiver, event);
    return errors_->run([&] { return QApplication::notify(receiver, event); });
  }

 private:
  pelorin::EscapedErrors* errors_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  DeskApplication app(argc, argv);
  // No display name: on X11 Qt would append it to every caption ("Impostazioni — PELORIN").
  QApplication::setApplicationName(QStringLiteral("PELORIN"));
  pelorin::useItalianLocale(app);

  pelorin::WidgetMessages messages;
  pelorin::EscapedErrors escaped(messages,
                                 pelorin::ProgramLog::fileIn(QCoreApplication::applicationDirPath()));
  app.tellEscapedErrorsBy(&escaped);
  pelorin::DesktopShell shell;
  pelorin::DeskStart desk(QCoreApplication::applicationDirPath(), messages, shell);
  if (!desk.lockFolder()) return 1;

  auto* splash = new pelorin::TdlgAboutBox(nullptr, false);
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  std::unique_ptr<pelorin::TfrmMain> window;
  bool started = false;
  {
    const pelorin::WaitCursor busy;  // the archive opened, on a server that may be slow to answer
    started = desk.start([&](pelorin::DataModule& dm) {
      dm.tables().setWaitWindowFactory([] { return std::make_unique<pelorin::WaitWindow>(); });
      window = std::make_unique<pelorin::TfrmMain>(dm);
      messages.setParent(window.get());
    });
  }
  pelorin::DataModule& dm = desk.dataModule();
  // The archive's server cannot serve (the clerk was told): the program ends, writing nothing.
  if (dm.endsProgram()) {
    delete splash;
    return 1;
  }
  if (started) pelorin::applyHintBehaviour(app);
  pelorin::TfrmMain& main = *window;
  main.createLongLivedWindows();

  main.setSplash(splash);
  main.formShow();
  main.showMaximized();
  // The clerk chose at start to bring a damaged archive back from a backup.
  if (dm.restoreWanted()) {
    QTimer::singleShot(
        0, &main, [&dm, &main] { pelorin::showBackupRestore(dm, pelorin::TdlgBckRstBox::Restore, &main); });
  }
  const int result = app.exec();
  // Another desk restored the archive beneath this one (the clerk was told): nothing more
  // is written.
  if (dm.endsProgram()) return 1;
  dm.end();
  return result;
}
