#pragma once
// Large blocks filled right after they are allocated: their pages are mapped in
// with one call, where touching them one by one takes a fault per page (each
// costing, on a virtual machine, several times the filling of the page).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace rt {

// Maps in the whole pages of [data, data + size) for writing; their contents
// stay as they are. Without the kernel's support the pages come as touched.
inline void prefault(const void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t kWorthIt = 64 * 1024;
  if (size < kWorthIt) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1), end = (start + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

// Reserves room for `n` elements and maps its pages in.
template <class Container>
void reserveMapped(Container& c, std::size_t n) {
  c.reserve(n);
  prefault(c.data(), c.capacity() * sizeof(*c.data()));
}

}  // namespace rt
