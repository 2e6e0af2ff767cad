// A desk with its windows (off screen) that starts as the program does, shows the
// main window (the first run opens the settings), fills the settings' boxes given
// as arguments and presses "Salva", says "salvato", then waits for its standard input
// to close and ends as the program does. Its message boxes go to the standard
// output, one a line.
//
//   desk_window_child <program folder> <box name>=<text>...
// Exit code 3: refused at start.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskStart.h"
#include "desk/gui/TfrmMain.h"
#include "support/ChildDesk.h"
#include "support/RecordingShell.h"

using pelorin::test::lockOrTell;
using pelorin::test::sayThenEndWhenInputCloses;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s <cartella del programma> <casella>=<testo>...\n", argv[0]);
    return 2;
  }
  const QString folder = QFile::decodeName(argv[1]);
  pelorin::test::RecordingMessages messages;
  pelorin::test::RecordingShell shell;
  pelorin::DeskStart desk(folder, messages, shell);
  if (!lockOrTell(desk, messages)) return 3;
  std::unique_ptr<pelorin::TfrmMain> window;
  desk.start([&](pelorin::DataModule& dm) { window = std::make_unique<pelorin::TfrmMain>(dm); });
  pelorin::TfrmMain& main = *window;
  main.createLongLivedWindows();
  main.setStartPause(0);

  // The settings dialog, once up: the boxes filled, then "Salva".
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    poll.stop();
    for (int i = 2; i < argc; ++i) {
      const QString setting = QString::fromLocal8Bit(argv[i]);
      const qsizetype eq = setting.indexOf(u'=');
      if (auto* box = dialog->findChild<QLineEdit*>(setting.left(eq))) box->setText(setting.mid(eq + 1));
    }
    dialog->findChild<QPushButton*>(QStringLiteral("bSalvaConf"))->click();
  });
  poll.start(10);
  main.formShow();
  sayThenEndWhenInputCloses(desk, messages, "salvato");
  return 0;
}
