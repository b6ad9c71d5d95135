#include "lsp/ProcessMemory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lsp {

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the most glibc takes) come from the heap, and this much free heap is kept.
    constexpr int Megabytes = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 * Megabytes);
    mallopt(M_TRIM_THRESHOLD, 512 * Megabytes);
#endif
}

}  // namespace lsp
