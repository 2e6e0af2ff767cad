/*
 * Cuts the header record out of a document file's first bytes and classifies the document from two
 * of its fields.
 */
#include "common/DocumentHeader.h"

namespace common {

std::string_view headerRecord(std::string_view firstBytes) {
  std::string_view record = firstBytes.substr(0, firstBytes.find('\n'));
  // When there is no LF, find gives npos and substr keeps every byte. A trailing CR is dropped so
  // that CR LF files give the same record.
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  return record;
}

char documentKind(std::string_view header) {
  const std::string type = fieldOf(header, documentheader::DeclarationType);
  if (type == "NC ") return 'A';
  if (type == "AFF" && fieldOf(header, documentheader::SuppressedUnits) == "000") return 'A';
  return 'V';
}

}  // namespace common
