#include <csignal>
#include <cstdio>

#include "pdfmaker/Maker.h"

int main(int argc, char** argv) {
  // A file size limit then fails the write, which the maker reports and cleans up,
  // instead of ending the program halfway through a copy.
  std::signal(SIGXFSZ, SIG_IGN);
  return orvelpdf::run(argc, argv, stderr);
}
