// Stand-in for the batch PDF maker: appends its arguments and current folder to
// calls.log beside itself, then writes the document's PDF as the real maker names
// it (base name in upper case, ".PDF") unless the data file is missing.
// A file "mode" beside it changes the run:
//   fail   part of the PDF under its name, exit 1 (a maker that does not clean up);
//   crash  the whole PDF, then killed;
//   hang   the whole PDF, then no end for a minute;
//   wait   the PDF only once a file "go" appears beside it (exit 1 after 10 s without);
//   say    no PDF: the file "said" beside it goes to standard error, exit 1.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace std::chrono_literals;
  const fs::path self = fs::canonical("/proc/self/exe");
  {
    std::ofstream log(self.parent_path() / "calls.log", std::ios::app);
    log << "argc=" << argc << "\n";
    for (int i = 1; i < argc; ++i) log << "arg=" << argv[i] << "\n";
    log << "cwd=" << fs::current_path().string() << "\n";
  }
  if (argc != 2) return 1;
  const fs::path data(argv[1]);
  if (!fs::exists(data)) return 1;
  std::string mode;
  std::ifstream(self.parent_path() / "mode") >> mode;
  if (mode == "say") {
    std::ifstream said(self.parent_path() / "said", std::ios::binary);
    std::cerr << said.rdbuf();
    return 1;
  }
  if (mode == "wait") {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(self.parent_path() / "go")) {
      if (std::chrono::steady_clock::now() > until) return 1;
      std::this_thread::sleep_for(10ms);
    }
  }
  std::string base = data.stem().string();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
  {
    std::ofstream pdf(data.parent_path() / (base + ".PDF"), std::ios::binary);
    pdf << (mode == "fail" ? "%PDF-1." : "%PDF-1.4\n% stand-in\n");
  }
  if (mode == "fail") return 1;
  if (mode == "crash") kill(getpid(), SIGKILL);
  if (mode == "hang") std::this_thread::sleep_for(60s);
  return 0;
}
