#pragma once
// OrvelPDF: renders one document data file, or every one of a folder, into a PDF
// beside it through the print engine's entry QLPRTX.

#include <cstdio>
#include <string>

namespace orvelpdf {

// A file when the argument ends in "dat" in any case, else a folder.
bool isFileArgument(const std::string& argument);

// The whole program; messages go to `err`. Returns the exit code (0 or 1).
int run(int argc, char** argv, std::FILE* err);

}  // namespace orvelpdf
