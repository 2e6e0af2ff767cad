/*
 * Resolves file names without regard to case through the shared name lookup, and builds existence
 * tests, deletes and sorts of record files on it. Both sorts go through readSorted, which reads
 * the whole line-sequential input into memory and orders it stably by the key. sortFile then
 * writes a temporary copy and renames it over the target, while sortIntoIndexed writes the records
 * one by one into an indexed file that it opens for output and closes. Each function that changes
 * files on disk calls common::filesChanged.
 */
#include "engine/runtime/Files.h"

#include <algorithm>
#include <system_error>

#include "common/FileNames.h"
#include "engine/runtime/LineSequentialFile.h"

namespace rt {

std::filesystem::path resolveNoCase(const std::filesystem::path& path) {
  if (auto found = common::findNoCase(path)) return *found;
  return path;
}

bool fileExists(const std::filesystem::path& path) {
  const auto found = common::findNoCase(path);
  return found && common::fileTypeOf(*found) == std::filesystem::file_type::regular;
}

bool deleteFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(resolveNoCase(path), ec);
  common::filesChanged();
  // remove with an error_code reports no error for a path that does not exist, so deleting a
  // missing file also answers true.
  return !ec && !fileExists(path);
}

bool deleteIndexedFile(const std::filesystem::path& dataPath, const std::filesystem::path& indexPath) {
  const bool data = deleteFile(dataPath);
  // An empty index path means the default manifest name; both deletes are tried even when the
  // first one fails.
  const bool index = deleteFile(indexPath.empty() ? IndexedFile::defaultIndexPath(dataPath) : indexPath);
  return data && index;
}

namespace {

// Reads every record of a line-sequential file and sorts them stably by `key`.
FileStatus readSorted(const std::filesystem::path& input, std::size_t recordLength,
                      const std::vector<KeyPart>& key, std::vector<std::string>& records) {
  LineSequentialFile in(input, recordLength);
  if (FileStatus s = in.open(OpenMode::Input); s != status::Ok) return s;
  FileStatus s;
  while ((s = in.readNext()) == status::Ok) records.push_back(in.record());
  in.close();
  // The loop stops at the first status other than "00"; only "10" counts as a clean end, and any
  // other status is returned with `records` partly filled.
  if (s != status::AtEnd) return s;
  const KeySpec sortKey{key, true};
  std::vector<std::pair<std::string, std::size_t>> order;
  order.reserve(records.size());
  // Each key is computed once and paired with the record's file position, so the stable sort on
  // keys alone keeps equal keys in file order: keys "B","A","B" give the order 1, 0, 2.
  for (std::size_t i = 0; i < records.size(); ++i) order.emplace_back(sortKey.of(records[i]), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> sorted;
  sorted.reserve(records.size());
  for (const auto& o : order) sorted.push_back(std::move(records[o.second]));
  records = std::move(sorted);
  return status::Ok;
}

}  // namespace

FileStatus sortFile(const std::filesystem::path& input, const std::filesystem::path& output,
                    std::size_t recordLength, const std::vector<KeyPart>& key) {
  std::vector<std::string> records;
  if (FileStatus s = readSorted(input, recordLength, key, records); s != status::Ok) return s;
  // Write a complete copy first: with output == input a failure must not lose the file.
  const std::filesystem::path target = resolveNoCase(output);
  const std::filesystem::path tmp = target.string() + ".srt";
  LineSequentialFile out(tmp, recordLength);
  FileStatus s = out.open(OpenMode::Output);
  for (std::size_t i = 0; s == status::Ok && i < records.size(); ++i) s = out.write(records[i]);
  // A write failure takes precedence over the close status; the file is closed only if the open
  // succeeded.
  const FileStatus closed = out.isOpen() ? out.close() : status::Ok;
  if (s == status::Ok) s = closed;
  std::error_code ec;
  if (s == status::Ok) {
    std::filesystem::rename(tmp, target, ec);
    if (ec) s = status::PermanentError;
  }
  // On any failure the temporary copy is removed and the target is left as it was.
  if (s != status::Ok) std::filesystem::remove(tmp, ec);
  common::filesChanged();
  return s;
}

FileStatus sortIntoIndexed(const std::filesystem::path& input, std::size_t recordLength,
                           const std::vector<KeyPart>& key, IndexedFile& output) {
  std::vector<std::string> records;
  if (FileStatus s = readSorted(input, recordLength, key, records); s != status::Ok) return s;
  if (FileStatus s = output.open(OpenMode::Output); s != status::Ok) return s;
  FileStatus result = status::Ok;
  for (const std::string& r : records) {
    const FileStatus s = output.write(r);
    // successful() also accepts "02" (a duplicate alternate key), so loading goes on; the first
    // real failure stops it.
    if (!s.successful()) {
      result = s;
      break;
    }
  }
  const FileStatus closed = output.close();
  return result == status::Ok ? closed : result;
}

}  // namespace rt
