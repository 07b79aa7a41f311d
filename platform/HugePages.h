// A request for huge pages behind large buffers that are about to be filled.
#pragma once

#include <cstddef>
#include <cstdint>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace vexmar {

// Asks the system to back the whole huge pages inside a large buffer that is
// about to be filled, so that filling it takes a fault per 2 MiB instead of
// one per 4 KiB. Only the pages the buffer fills are asked for, so it holds
// no more memory than before; where there is no such request, nothing.
inline void PreferHugePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (size < 4 * kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace vexmar
