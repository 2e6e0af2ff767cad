#include "support/ReviewCopies.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

namespace pelorin::test {
namespace {

// The target path of `name` in the review folder, or empty when none is set.
QString reviewPath(const QString& name) {
  const QString folder = qEnvironmentVariable("PELORIN_REVIEW_FOLDER");
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return QDir(folder).filePath(name);
}

}  // namespace

void keepForReview(QWidget& widget, const QString& name) {
  // Grabbed in every run, so the widget goes through the same painting with or without a folder.
  const QPixmap shot = widget.grab();
  if (const QString path = reviewPath(name); !path.isEmpty()) shot.save(path);
}

void keepForReview(const QString& file, const QString& name) {
  if (const QString path = reviewPath(name); !path.isEmpty()) {
    QFile::remove(path);
    QFile::copy(file, path);
  }
}

}  // namespace pelorin::test
