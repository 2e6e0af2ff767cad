#pragma once
// Pictures of windows and copies of reports for a person to look over after a run.
// They are written only when PELORIN_REVIEW_FOLDER names a folder: by default a
// run leaves nothing outside its own temporary folders.

#include <QString>

class QWidget;

namespace pelorin::test {

// Saves a picture of `widget` as `name` (a .png) in the review folder, if one is set.
void keepForReview(QWidget& widget, const QString& name);
// Copies `file` as `name` into the review folder, if one is set.
void keepForReview(const QString& file, const QString& name);

}  // namespace pelorin::test
