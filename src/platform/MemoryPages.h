#pragma once

#include <cstddef>

// Memory made ready before it is written. The first write to each 4 KiB page of fresh memory
// traps into the kernel, and on a virtual machine every trap is dear: a list of a few
// hundred thousand records takes tens of thousands of them. Mapping a run of pages in one
// call costs a fraction of that.
namespace MemoryPages {

// Maps the pages holding [begin, begin + bytes) for writing, as writes to them would one by
// one; what they hold does not change. The range must lie in memory this process owns.
// Does nothing where the kernel cannot (before Linux 5.14).
void prepareForWriting(const void *begin, std::size_t bytes);

} // namespace MemoryPages
