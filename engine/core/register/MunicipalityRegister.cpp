#include "engine/core/register/MunicipalityRegister.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <mutex>

#include "common/FileStamp.h"
#include "engine/core/Areas.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace {

using common::FileStamp;

// The stamp of the file found as an open finds it, whatever the case of its name.
std::optional<FileStamp> stampOf(const std::filesystem::path& p) {
  if (auto stamp = common::fileStampOf(p.c_str())) return stamp;
  return common::fileStampOf(rt::resolveNoCase(p).c_str());
}

// The register's data file and manifest as they stand.
struct RegisterStamp {
  std::optional<FileStamp> data, index;
  bool operator==(const RegisterStamp&) const = default;
};

RegisterStamp stampRegister(const std::filesystem::path& dataPath) {
  return {stampOf(dataPath), stampOf(rt::IndexedFile::defaultIndexPath(dataPath))};
}

// A file changed within this span of its loading may change again with the
// same times (file times tick coarsely), so such a load is used only once.
constexpr std::int64_t kSettledNs = 1'000'000'000;

bool settled(const RegisterStamp& s) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  for (const auto& f : {s.data, s.index})
    if (!f || now - f->modifiedNs < kSettledNs || now - f->changedNs < kSettledNs) return false;
  return true;
}

// The register read by an earlier lookup, kept while the engine stays loaded:
// loading it reads every record's keys and sorts them. Each lookup opens its
// own handle over it, so no position or status passes from one call to the
// next; a register whose files changed since is read again.
class LoadedRegister {
 public:
  rt::FileStatus open(rt::IndexedFile& reg, const std::filesystem::path& dataPath) {
    const std::lock_guard lock(mutex_);
    const RegisterStamp before = stampRegister(dataPath);
    if (image_ && path_ == dataPath && stamp_ == before) return reg.open(image_);
    image_ = {};
    // A lookup reads a handful of the register's records: the rest stay in the file.
    const rt::FileStatus s = reg.openForLookups();
    if (s != rt::status::Ok) return s;
    if (settled(before) && stampRegister(dataPath) == before) {
      path_ = dataPath;
      stamp_ = before;
      image_ = reg.image();
    }
    return s;
  }

 private:
  std::mutex mutex_;
  std::filesystem::path path_;
  RegisterStamp stamp_;
  rt::IndexedFile::Image image_;
};

LoadedRegister& loadedRegister() {
  static LoadedRegister r;
  return r;
}

}  // namespace

std::vector<rt::KeySpec> municipalityKeys() {
  using records::keyOf;
  return {keyOf({municipality::CadastralCode}, false), keyOf({municipality::Name}, true),
          keyOf({municipality::SecondName}, true), keyOf({municipality::NationalCode}, true),
          keyOf({municipality::Province}, true)};
}

std::optional<std::filesystem::path> registerPath(const PrintJobArea& area) {
  const std::string folder = area.workFolder();
  std::filesystem::path p = std::filesystem::path(folder) / std::string(kRegisterFileName);
  if (p.native().size() > kRegisterNameField) return std::nullopt;
  return p;
}

rt::IndexedFile registerFile(const std::filesystem::path& dataPath) {
  return rt::IndexedFile(dataPath, kMunicipalityRecordLength, municipalityKeys());
}

void readRegister(const PrintJobArea& area, char (&errorFlag)[1],
                  const std::function<void(rt::IndexedFile&)>& read) {
  const auto path = registerPath(area);
  if (!path) {
    errorFlag[0] = '1';
    return;
  }
  rt::IndexedFile reg = registerFile(*path);
  if (loadedRegister().open(reg, *path) != rt::status::Ok) {
    errorFlag[0] = '1';
    return;
  }
  read(reg);
  if (reg.close() != rt::status::Ok) errorFlag[0] = '1';
}

}  // namespace engine
