/*
 * Builds the zip in a ".tmp" file beside the target and hands it over to the real name only after
 * libzip has closed it without error. addFile only queues pairs; write opens the archive, adds and
 * deflates each entry, then closes it. Every failure discards the archive and returns its reason
 * wrapped by disk::notSavedText. The optional progress callback reaches libzip's C callback
 * through a pointer to the std::function.
 */
#include "desk/core/zip/ZipWriter.h"

#include <QFile>

#include <zip.h>

#include "desk/core/context/FileHandOver.h"
#include "desk/core/zip/ZipErrorText.h"

namespace pelorin {

namespace {

// libzip reports `done` as a fraction from 0.0 to 1.0; adding 0.5 rounds to whole percents, e.g.
// 0.376 becomes 38. `state` is the function registered in write, alive until zip_close returns.
void reportProgress(zip_t*, double done, void* state) {
  (*static_cast<const std::function<void(int)>*>(state))(int(done * 100.0 + 0.5));
}

}  // namespace

ZipWriter::ZipWriter(QString zipPath, WrittenTo where) : zipPath_(std::move(zipPath)), where_(where) {}

void ZipWriter::addFile(const QString& sourcePath, const QString& entryName) {
  files_.emplace_back(sourcePath, entryName);
}

bool ZipWriter::write(QString* error, const std::function<void(int)>& progress) {
  // The temporary sits in the target's folder, e.g. backup.zip is built as backup.zip.tmp.
  const QString partPath = zipPath_ + QStringLiteral(".tmp");
  const QByteArray partName = QFile::encodeName(partPath);
  auto fail = [&](const QString& why) {
    if (error) *error = disk::notSavedText(zipPath_, why);
    return false;
  };

  int openError = 0;
  // ZIP_TRUNCATE empties a leftover temporary from an earlier run instead of adding to it.
  zip_t* archive = zip_open(partName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
  if (!archive) return fail(zipErrorText(openError, where_));

  for (const auto& [source, entry] : files_) {
    zip_source_t* src = zip_source_file(archive, QFile::encodeName(source).constData(), 0, -1);
    if (!src) {
      const QString why = zipErrorText(zip_get_error(archive), where_);
      zip_discard(archive);
      return fail(why);
    }
    const zip_int64_t index =
        zip_file_add(archive, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // When zip_file_add fails, the source still belongs to the caller and must be freed here;
      // after success the archive owns it.
      zip_source_free(src);
      const QString why = zipErrorText(zip_get_error(archive), where_);
      zip_discard(archive);
      return fail(why);
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0) {
      const QString why = zipErrorText(zip_get_error(archive), where_);
      zip_discard(archive);
      return fail(why);
    }
  }

  // 0.01 asks for a call at each hundredth of progress; the const_cast only passes the address
  // through libzip's void*, and the function is called, never changed.
  if (progress)
    zip_register_progress_callback_with_state(archive, 0.01, reportProgress, nullptr,
                                              const_cast<std::function<void(int)>*>(&progress));
  // The sources are read here; a file that cannot be read or a full disk fails the close.
  if (zip_close(archive) != 0) {
    const QString why = zipErrorText(zip_get_error(archive), where_);
    zip_discard(archive);
    // The partly written temporary is removed so that a failed write leaves no ".tmp" file behind.
    QFile::remove(partPath);
    return fail(why);
  }
  // On the disk by its bytes and its name before success is said; an earlier zip of
  // that name is kept until then.
  const disk::HandOver done = disk::handOver(partPath, zipPath_);
  if (done) return true;
  // A failed hand-over has its own text, which replaces the notSavedText wrapping used above.
  if (error) *error = disk::handOverFailureText(done, zipPath_, where_);
  return false;
}

}  // namespace pelorin
