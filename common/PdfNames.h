#pragma once
// The PDF of a document lies beside its data file, named after it. The maker
// writes it under the data file's name without extension in upper case plus
// ".PDF"; the desk looks for the data file's path less its last four characters
// plus ".pdf", whatever the case. For a data file ending in ".dat" both name
// one file.

#include <string>
#include <string_view>

namespace common {

// The name the maker gives the PDF of the data file named `dataFileName`.
std::string makerPdfName(std::string_view dataFileName);

// The path the desk looks for, whatever its case, for the data file at `dataFilePath`.
std::string deskPdfPath(std::string_view dataFilePath);

}  // namespace common
