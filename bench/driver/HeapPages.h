#pragma once

// A preview or a batch builds some hundred megabytes of small records at once, and a first
// touch of each fresh 4 KiB page traps into the kernel, which on some machines (virtual ones
// above all) costs more than the work done in it. This grows the heap once, keeps it, and
// asks for it in 2 MiB pages where the system hands them out on request (transparent huge
// pages in "madvise" mode): one trap per 2 MiB. Nothing changes where the system refuses.
// Call it once, before the work starts.
void preferLargePagesForHeap();
