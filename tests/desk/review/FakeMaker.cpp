// Stand-in for the batch PDF maker: appends its arguments and current folder to
// calls.log beside itself, then writes the document's PDF as the real maker names
// it (base name in upper case, ".PDF") unless the data file is missing.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path self = fs::canonical("/proc/self/exe");
  std::ofstream log(self.parent_path() / "calls.log", std::ios::app);
  log << "argc=" << argc << "\n";
  for (int i = 1; i < argc; ++i) log << "arg=" << argv[i] << "\n";
  log << "cwd=" << fs::current_path().string() << "\n";
  if (argc != 2) return 1;
  const fs::path data(argv[1]);
  if (!fs::exists(data)) return 1;
  std::string base = data.stem().string();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
  std::ofstream pdf(data.parent_path() / (base + ".PDF"), std::ios::binary);
  pdf << "%PDF-1.4\n% stand-in\n";
  return 0;
}
