// Feeds arbitrary bytes to the rural-buildings readers: the first byte picks the
// file (.TER, .TIT or .SOG), the rest is the file, read into a fresh archive's
// table. Whatever the bytes, the file is read whole (or refused whole for a NUL byte in
// a line of the municipality) and what is stored keeps the tables' rules; the rows are
// removed again after each input.
// Built as a plain test over sample files; with -DPELORIN_LIBFUZZER it is a
// libFuzzer target.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desk/core/rural/RuralFiles.h"
#include "support/TestArchive.h"

namespace pelorin::fuzz {

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool exec(QSqlQuery& q, const char* sql) { return q.exec(QString::fromLatin1(sql)); }

// Made at the first input and never destroyed by the exit: the archive's database
// must close before Qt's own globals go, which the plain test does by removing it.
test::TestArchive*& archiveHolder() {
  static test::TestArchive* archive = nullptr;
  return archive;
}

test::TestArchive& archive() {
  auto& held = archiveHolder();
  if (!held) {
    held = new test::TestArchive;
    if (!held->ok()) broken(qPrintable(held->error()));
    // A throwaway archive: no waiting for the disk at each commit.
    QSqlQuery q(held->db());
    if (!exec(q, "PRAGMA synchronous = OFF")) broken("archive not set up");
  }
  return *held;
}

// Subjects: a person has a sex and a birth date after 30 December 1899 or none;
// a body has neither. Rights always carry their description.
void checkRows(test::TestArchive& t) {
  QSqlQuery q(t.db());
  if (!exec(q, "SELECT NATOIL, SESSO, TIPO_SOG FROM SOG")) broken("SOG not readable");
  while (q.next()) {
    if (q.value(2).toString() != QLatin1String("P")) {
      if (!q.value(0).isNull() || !q.value(1).isNull()) broken("a body stored with a sex or a birth date");
      continue;
    }
    if (q.value(1).toString() != QLatin1String("M") && q.value(1).toString() != QLatin1String("F"))
      broken("a person stored without a sex");
    if (!q.value(0).isNull() &&
        !(QDate::fromString(q.value(0).toString(), Qt::ISODate) > QDate(1899, 12, 30)))
      broken("a person stored with a birth date out of range");
  }
  if (!exec(q, "SELECT count(*) FROM TIT WHERE DIRITTO IS NULL OR DIRITTO = ''") || !q.next() ||
      q.value(0).toInt() != 0)
    broken("a right stored without its description");
}

}  // namespace

int ruralFiles(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const RuralKind kind = RuralKind(data[0] % 3);
  test::TestArchive& t = archive();
  static int n = 0;
  const QString path =
      QDir(t.programFolder()).filePath(QStringLiteral("H501_%1.%2").arg(++n).arg(ruralTableName(kind)));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) != qint64(size - 1))
      broken("sample file not written");
  }
  RuralFiles files(t.context());
  // A NUL byte in a line of the municipality refuses the file whole (no archive stores
  // it); anything else is read whole.
  const bool holdsNul = std::memchr(data + 1, 0, size - 1) != nullptr;
  if (files.readFile(kind, path) != RuralReadResult::Read) {
    std::fprintf(stderr, "%s\n", qPrintable(files.lastError()));
    if (!holdsNul || !files.lastError().contains(QStringLiteral("carattere nullo")))
      broken("a file not read whole");
    QSqlQuery left(t.db());
    if (!left.exec(QStringLiteral("SELECT count(*) FROM %1").arg(ruralTableName(kind))) || !left.next() ||
        left.value(0).toInt() != 0)
      broken("rows left by a file refused");
    t.messages.clear();
  }
  if (!t.messages.empty()) broken("a message for a file read");
  checkRows(t);
  QFile::remove(path);
  QSqlQuery q(t.db());
  for (const char* sql : {"DELETE FROM TER", "DELETE FROM TIT", "DELETE FROM SOG"})
    if (!exec(q, sql)) broken("rows not removed");
  return 0;
}

void removeRuralFuzzArchive() {
  delete archiveHolder();
  archiveHolder() = nullptr;
}

}  // namespace pelorin::fuzz

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pelorin::fuzz::ruralFiles(data, size);
}
#endif
