#pragma once
// libzip's own error texts are English: every message line that shows a libzip error
// takes its Italian text from here.

#include <QString>

struct zip_error;

namespace pelorin {

// The Italian text of a libzip error, with the system's reason when it has one
// ("impossibile aprire il file: permesso negato").
QString zipErrorText(const zip_error* error);

// The same for the error code that zip_open() gives back.
QString zipErrorText(int zipOpenCode);

}  // namespace pelorin
