#pragma once
// OrvelPDF: renders one document data file, or every one of a folder, into a PDF
// beside it through the print engine's entry QLPRTX.

#include <cstdio>
#include <string>

namespace orvelpdf {

// The three fields of the header record the maker reads (offsets from 0).
struct DocumentHeader {
  std::string code;        // 1-3
  std::string type;        // 25-27, the declaration type
  std::string suppressed;  // 85-87, the suppressed units
};

// The header record from the first bytes of a document: cut at its line end,
// blank-filled so a short record reads as blanks.
DocumentHeader parseHeader(const std::string& firstBytes);

// 'A' for a new registration ("NC ", or "AFF" with no suppressed units), else 'V'.
char documentKind(const DocumentHeader& header);

// The code goes into a file name: letters, digits and blanks only.
bool codeIsSafe(const std::string& code);

// A file when the argument ends in "dat" in any case, else a folder.
bool isFileArgument(const std::string& argument);

// The target name: the document's name without extension in upper case, plus ".PDF".
std::string targetName(const std::string& stem);

// The whole program; messages go to `err`. Returns the exit code (0 or 1).
int run(int argc, char** argv, std::FILE* err);

}  // namespace orvelpdf
