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

// A preview or a batch of a hundred thousand files builds some hundred megabytes of small
// records at once. This grows the heap once, keeps what is freed in it, and asks for it in
// 2 MiB pages where the system hands them out on request (transparent huge pages in
// "madvise" mode): one trap per 2 MiB instead of one per 4 KiB. Nothing changes where the
// system refuses. Called once at the start of a program, before the work starts.
void preferLargePagesForHeap();

} // namespace MemoryPages
