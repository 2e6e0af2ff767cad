/*
 * Runs SafeUnzip::extract on arbitrary bytes saved as a zip in a fresh temporary folder. It aborts
 * the process if the extraction left anything beside target/inner, or any symbolic link anywhere
 * below target. With PELORIN_LIBFUZZER defined, the same check is also exported as the libFuzzer
 * entry point.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "desk/core/zip/SafeUnzip.h"

namespace pelorin::fuzz {

// Any bytes as a zip: whatever it holds, nothing appears beside the target folder and
// nothing below it is a link.
int safeUnzip(const uint8_t* data, size_t size) {
  QTemporaryDir root;
  // Setup failures return 0, so the input is dropped instead of being reported as a crash.
  if (!root.isValid()) return 0;
  const QString zip = root.filePath(QStringLiteral("in.zip"));
  {
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  // Extracting one level down means a single ".." escape lands in target, where the check on below
  // catches it.
  if (!QDir(root.path()).mkpath(QStringLiteral("target/inner"))) return 0;
  SafeUnzip::extract(zip, root.filePath(QStringLiteral("target/inner")));
  const QStringList top =
      QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  const QStringList below =
      QDir(root.filePath(QStringLiteral("target")))
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // entryList sorts by name by default, so the expected lists are written in that order: "in.zip"
  // before "target".
  if (top != QStringList{QStringLiteral("in.zip"), QStringLiteral("target")} ||
      below != QStringList{QStringLiteral("inner")}) {
    std::fprintf(stderr, "an entry was written outside its target\n");
    std::abort();
  }
  // The walk starts at target with Subdirectories, so a link at any depth, including inside inner,
  // is found.
  QDirIterator it(root.filePath(QStringLiteral("target")),
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    if (it.nextFileInfo().isSymLink()) {
      std::fprintf(stderr, "a link was written\n");
      std::abort();
    }
  }
  return 0;
}

}  // namespace pelorin::fuzz

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pelorin::fuzz::safeUnzip(data, size);
}
#endif
