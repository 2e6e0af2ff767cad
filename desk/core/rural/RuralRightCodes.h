#pragma once
// The texts of the right codes of the rural-buildings rights files (.TIT).

#include <QString>

namespace pelorin {

// The text stored with a right for its code. The code is compared as given, upper
// and lower case distinct (the reader trims it first); an unknown or empty code has
// no title.
QString rightDescription(const QString& code);

}  // namespace pelorin
