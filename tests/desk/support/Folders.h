#pragma once
// Looking at what a test wrote, below its own folders only.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pelorin::test {

// Every file below `folder` (hidden ones and links too), relative to it, sorted.
QStringList filesBelow(const QString& folder);

// True when `folder` holds nothing at all, hidden entries included.
bool holdsNothing(const QString& folder);

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);

// Writes `bytes` as the whole file; the test fails when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// The files right in `folder` (hidden ones too), sorted by name.
QStringList filesIn(const QString& folder);

}  // namespace pelorin::test
