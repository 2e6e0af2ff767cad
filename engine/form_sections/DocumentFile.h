#pragma once
// The document data file as the form sections read it: one current record (the
// 350 bytes and six blanks).

#include <filesystem>

#include "engine/core/DocumentReader.h"
#include "engine/core/records/Record.h"

namespace engine::sections {

class DocumentFile : public DocumentReader {
 public:
  explicit DocumentFile(std::filesystem::path path)
      : DocumentReader(std::move(path), records::kLength, records::kLength + 6) {}
};

}  // namespace engine::sections
