/*
 * Fuzz harness for the document list reader. It reads arbitrary bytes as lines. It aborts when a
 * protocol is longer than nine characters, or when a header is accepted with an invalid extraction
 * date or an overlong field. It also aborts when a failure comes with no message.
 */
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin::fuzz {

int documentList(const uint8_t* data, size_t size) {
  TextLineReader lines(TextLineReader::LineEnds::CarriageReturn);
  lines.openBuffer(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  DocumentListHeader header;
  int protocols = 0;
  const Outcome outcome = readDocumentListLines(
      lines, header,
      [&](const QString& protocol) {
        // Columns 17-25: never more than nine characters.
        if (protocol.size() > 9) {
          std::fprintf(stderr, "protocol longer than its columns\n");
          std::abort();
        }
        ++protocols;
        return Outcome::success();
      },
      nullptr);
  // A successful read must leave a valid date and fields of at most 7, 4 and 50 characters.
  if (outcome.ok && (!header.dataEstrazione.isValid() || header.periodoRif.size() > 7 ||
                     header.codiceAmm.size() > 4 || header.denominazione.size() > 50)) {
    std::fprintf(stderr, "accepted a header it should have refused\n");
    std::abort();
  }
  // A failure must carry its message; an empty one aborts without printing.
  if (!outcome.ok && outcome.message.isEmpty()) std::abort();
  return 0;
}

}  // namespace pelorin::fuzz

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pelorin::fuzz::documentList(data, size);
}
#endif
