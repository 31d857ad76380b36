#include "platform/MemoryPages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>

#include <sys/mman.h>
#include <unistd.h>

namespace MemoryPages {

void prepareForWriting(const void *begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes == 0)
        return;
    static const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    // Only an advice: an old kernel's EINVAL leaves the pages to be mapped as they are written.
    ::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void preferLargePagesForHeap()
{
    constexpr size_t chunk = 30u << 20; // below the largest mmap threshold: served by the heap
    constexpr int chunks = 8;
    constexpr uintptr_t largePage = 2u << 20;
    // Freed memory stays in the heap, and blocks up to 32 MiB come from it.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    void *blocks[chunks];
    for (void *&block : blocks)
        block = std::malloc(chunk);
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    for (void *block : blocks) {
        if (!block)
            continue;
        low = std::min(low, uintptr_t(block));
        high = std::max(high, uintptr_t(block) + chunk);
    }
    for (void *block : blocks)
        std::free(block);
    // One run of heap only: blocks served otherwise (mapped on their own) are left alone.
    const bool oneRun = low < high && high - low < chunks * (chunk + 4096);
    const uintptr_t start = (low + largePage - 1) & ~(largePage - 1);
    const uintptr_t end = high & ~(largePage - 1);
    if (oneRun && start < end)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}

} // namespace MemoryPages
