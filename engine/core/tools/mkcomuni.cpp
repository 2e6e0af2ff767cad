// Builds the engine's municipality register COMUNI.DAT / COMUNI.IDX.
//   mkcomuni --csv <comuni_istat.csv> <folder>    from the ISTAT source list
//   mkcomuni --text <register.txt> <folder>       from a register of 70-character records

#include <cstring>
#include <fstream>
#include <iostream>

#include "engine/core/tools/RegisterBuilder.h"

// Every input is turned into a full list of 70-character records before writeRegister runs. Any
// bad row or record prints the builder's message to stderr and exits with 1 before the register is
// written.
int main(int argc, char** argv) {
  using namespace engine::tools;
  if (argc != 4 || (std::strcmp(argv[1], "--csv") != 0 && std::strcmp(argv[1], "--text") != 0)) {
    std::cerr << "Uso: mkcomuni --csv <elenco.csv> <cartella>\n"
                 "     mkcomuni --text <archivio.txt> <cartella>\n";
    return 1;
  }
  // Opened in binary mode so the readers see CR LF line ends as they stand; the register-text
  // reader accepts LF and CR LF.
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "Impossibile aprire " << argv[2] << "\n";
    return 1;
  }
  std::string error;
  std::vector<std::string> records;
  if (std::strcmp(argv[1], "--csv") == 0) {
    const auto list = readSourceList(in, error);
    if (!list) {
      std::cerr << error << "\n";
      return 1;
    }
    // The run stops at the first municipality whose record cannot be built; the records built
    // before it are not written.
    for (const MunicipalitySource& m : *list) {
      auto rec = registerRecord(m, error);
      if (!rec) {
        std::cerr << error << "\n";
        return 1;
      }
      records.push_back(std::move(*rec));
    }
  } else {
    auto text = readRegisterText(in, error);
    if (!text) {
      std::cerr << error << "\n";
      return 1;
    }
    // Register-text records are kept as read, in file order.
    records = std::move(*text);
  }
  if (!writeRegister(argv[3], records, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << records.size() << " comuni scritti in " << argv[3] << "\n";
  return 0;
}
