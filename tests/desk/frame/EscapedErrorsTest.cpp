// An error nobody caught reaches the clerk as a plain Italian box that says what to do,
// never as the library's own text; that text goes to pelorin.log. Work that ends
// normally shows nothing.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "desk/core/frame/EscapedErrors.h"
#include "support/Folders.h"
#include "support/RecordingMessages.h"

using pelorin::test::RecordingMessages;

// Each case throws a different kind of thing: std::bad_alloc gets its own words about memory,
// while a filesystem_error and an int that is no exception at all share the generic box.
TEST(EscapedErrors, AnErrorNobodyCaughtIsToldInPlainWordsAndLogged) {
  const struct {
    const char* what;
    std::function<bool()> work;
    const char* logged;
    const char* boxStart;
  } cases[] = {
      {"out of memory", []() -> bool { throw std::bad_alloc(); }, "Errore imprevisto: std::bad_alloc",
       "La memoria del computer non è bastata: l'ultima operazione potrebbe non essere stata completata."},
      {"a file system error",
       []() -> bool {
         throw std::filesystem::filesystem_error("cannot copy", std::filesystem::path("/a/b"),
                                                 std::make_error_code(std::errc::permission_denied));
       },
       "Errore imprevisto: filesystem error: cannot copy: Permission denied [/a/b]",
       "Si è verificato un errore imprevisto: l'ultima operazione potrebbe non essere stata completata."},
      {"no exception of the library", []() -> bool { throw 42; },
       "Errore imprevisto: eccezione senza descrizione",
       "Si è verificato un errore imprevisto: l'ultima operazione potrebbe non essere stata completata."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString log = dir.filePath("pelorin.log");
    RecordingMessages messages;
    pelorin::EscapedErrors errors(messages, log);
    // run returns false whenever the work throws, whatever was thrown.
    EXPECT_FALSE(errors.run(c.work));
    ASSERT_EQ(messages.boxes().size(), 1);
    EXPECT_EQ(messages.boxes()[0].kind, RecordingMessages::Kind::Error);
    const QString box = messages.lastText();
    EXPECT_TRUE(box.startsWith(QString::fromUtf8(c.boxStart))) << box.toStdString();
    // What to do, and never the library's words.
    EXPECT_TRUE(box.contains("\r")) << box.toStdString();
    // None of the exception's own words, nor the log's phrase for a throw without a description,
    // may reach the box.
    for (const char* raw : {"bad_alloc", "filesystem", "Permission", "42", "eccezione"})
      EXPECT_FALSE(box.contains(raw)) << box.toStdString();
    const QString logged = QString::fromUtf8(pelorin::test::readAll(log));
    // Each escaped error writes exactly one line to the log.
    EXPECT_EQ(logged.count('\n'), 1) << logged.toStdString();
    EXPECT_TRUE(logged.trimmed().endsWith(QString::fromUtf8(c.logged))) << logged.toStdString();
  }

  QTemporaryDir dir;
  RecordingMessages messages;
  pelorin::EscapedErrors errors(messages, dir.filePath("pelorin.log"));
  // Work that ends normally passes its own result straight through, true or false.
  EXPECT_TRUE(errors.run([] { return true; }));
  EXPECT_FALSE(errors.run([] { return false; }));
  EXPECT_TRUE(messages.empty());
  // No box is shown and the log file is never created, so the log appears only when an error
  // escapes.
  EXPECT_TRUE(pelorin::test::filesBelow(dir.path()).isEmpty());
}
