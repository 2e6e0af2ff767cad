// The desk program PELORIN: splash, main window, data module and the long-lived
// dialogs, the window loop, then the data module's end (settings written).

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>

#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/LeftoverCleanup.h"
#include "desk/core/frame/ProgramFolderLock.h"
#include "desk/gui/DesktopShell.h"
#include "desk/gui/HintStyle.h"
#include "desk/gui/ItalianLocale.h"
#include "desk/gui/TdlgAboutBox.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "desk/gui/TfrmMain.h"
#include "desk/gui/WaitWindow.h"
#include "desk/gui/WidgetMessages.h"

namespace {

// An error that escapes a handler is shown and the program goes on: nothing may
// cross the window loop.
class DeskApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      QMessageBox::critical(activeWindow(), QStringLiteral("PELORIN"), QString::fromLocal8Bit(e.what()));
    } catch (...) {
      QMessageBox::critical(activeWindow(), QStringLiteral("PELORIN"), QStringLiteral("Errore imprevisto."));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  DeskApplication app(argc, argv);
  // No display name: on X11 Qt would append it to every caption ("Impostazioni — PELORIN").
  QApplication::setApplicationName(QStringLiteral("PELORIN"));
  pelorin::useItalianLocale(app);

  pelorin::WidgetMessages messages;
  // Before anything of the folder is read or written.
  pelorin::ProgramFolderLock lock(QCoreApplication::applicationDirPath());
  if (!pelorin::lockProgramFolder(lock, messages)) return 1;

  auto* splash = new pelorin::TdlgAboutBox(nullptr, false);
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  pelorin::DesktopShell shell;
  pelorin::DataModule dm(QCoreApplication::applicationDirPath(), messages, shell);
  dm.tables().setWaitWindowFactory([] { return std::make_unique<pelorin::WaitWindow>(); });

  pelorin::TfrmMain main(dm);
  messages.setParent(&main);
  if (dm.start()) pelorin::applyHintBehaviour(app);
  // What killed work left; once the archive can tell.
  pelorin::removeKilledWork(lock, dm.context());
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
  dm.end();
  return result;
}
