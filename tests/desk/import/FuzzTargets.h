#pragma once
// Fuzz harnesses for the readers of outside input. Each takes any bytes, runs one
// reader over them and aborts when the reader breaks a promise. Built with
// -DPELORIN_LIBFUZZER (clang, -fsanitize=fuzzer) each file is a fuzzer of its own;
// the plain test feeds them sample inputs and mutations of them.

#include <cstddef>
#include <cstdint>

namespace pelorin::fuzz {

int documentList(const uint8_t* data, size_t size);
int pipeRecords(const uint8_t* data, size_t size);

}  // namespace pelorin::fuzz
