#pragma once
// libzip's own error texts are English: every message line that shows a libzip error
// takes its Italian text from here.

#include <QString>

#include "desk/core/context/SystemErrorText.h"

struct zip_error;

namespace pelorin {

// The Italian text of a libzip error; one the system caused is told by the system's
// reason alone ("permesso negato"), which the clerk can act on. A step that writes says
// what to do about it, as fileWriteErrorText does for the place `where` of the zip.
QString zipErrorText(const zip_error* error, WrittenTo where = WrittenTo::ProgramFolder);

// The same for the error code that zip_open() gives back.
QString zipErrorText(int zipOpenCode, WrittenTo where = WrittenTo::ProgramFolder);

}  // namespace pelorin
