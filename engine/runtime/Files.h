#pragma once
// File helpers of the print modules: test for and delete a file, sort a record
// file. File names are matched without regard to case.

#include <filesystem>
#include <vector>

#include "engine/runtime/FileStatus.h"
#include "engine/runtime/IndexedFile.h"

namespace rt {

// The existing file whose name matches `path`'s last component without regard
// to case, else `path` itself.
std::filesystem::path resolveNoCase(const std::filesystem::path& path);

// True when the file exists (whatever the case of its name).
bool fileExists(const std::filesystem::path& path);
// Deletes the file (whatever the case of its name); true when it is gone.
bool deleteFile(const std::filesystem::path& path);
// Deletes an indexed file's data file and manifest.
bool deleteIndexedFile(const std::filesystem::path& dataPath, const std::filesystem::path& indexPath = {});

// Sorts a line-sequential file of `recordLength` records by `key`, ascending in
// unsigned byte order, keeping records with equal keys in file order; all records
// are kept. `output` may be `input` (sorted in place; the file is replaced only
// when the sorted copy is complete). "00", "35" input missing, "30" failure.
FileStatus sortFile(const std::filesystem::path& input, const std::filesystem::path& output,
                    std::size_t recordLength, const std::vector<KeyPart>& key);

// Sorts a line-sequential file as sortFile and loads the records in that order
// into `output`, which is opened for output and closed here. Returns the first
// status other than "00"/"02" (a duplicate primary key gives "22"; the records
// before it stay in the index), else "00".
FileStatus sortIntoIndexed(const std::filesystem::path& input, std::size_t recordLength,
                           const std::vector<KeyPart>& key, IndexedFile& output);

}  // namespace rt
