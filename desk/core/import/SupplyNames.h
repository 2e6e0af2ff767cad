#pragma once
// The rules for outside names that become a supply's names and folders.

#include <QString>
#include <QStringView>

namespace pelorin {

// Outside names (zip names, then the folder made from them) are matched by hand: the
// municipality's code is a literal, only the rest of `pattern` has '?' wildcards.
// Letter case does not count.
bool matchesSupplyName(const QString& name, const QString& belfiore, QStringView pattern);

// The identifier names the supply's folder: it must be the municipality's code, an
// underscore, the year and the month, and nothing that could lead elsewhere.
bool validStun(const QString& stun, const QString& belfiore);

// A supply is unpacked into FORNITURE/.<STUN>.part-<random> before it moves into place.
QString unpackingFolderName(const QString& stun, const QString& unique);
bool isUnpackingName(const QString& name);
// The STUN an unpacking folder's name holds.
QString unpackingStun(const QString& name);

}  // namespace pelorin
