#pragma once
// The program's logo, drawn rather than shipped as a file.

#include <QPixmap>

namespace pelorin {

QPixmap programLogo(int size);

}  // namespace pelorin
