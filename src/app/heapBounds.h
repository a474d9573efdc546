// heapBounds: malloc's heap kept for the GL driver, which takes and frees
// buffers of up to megabytes every frame. glibc maps a block on its own from
// its mmap bound on (128 KB at first) and gives back the free top of its
// heap beyond its trim bound (twice that); both rise each time it frees a
// mapped block larger than the bound, to at most 32 and 64 MB. At the first
// bounds the driver's buffers are faulted in afresh every frame, by mapping
// or by regrowing the trimmed heap. Deep landscapes' arrays used to raise
// the bounds as they were freed; they are mapped apart now (mappedAllocator).
#ifndef HEAPBOUNDS_H
#define HEAPBOUNDS_H

#include <cstddef>

// The block freed: as large as glibc lets a freed block raise its bounds.
const std::size_t heapBoundsBlock = (std::size_t(32) << 20) - (std::size_t(64) << 10);

// Raises both bounds as far as glibc raises them itself, by freeing one
// mapped block of heapBoundsBlock bytes; does nothing under another malloc.
// The bounds stay glibc's, adjusting as before: no mallopt, which would
// fix them for the whole process for good.
void raiseHeapBounds();

#endif
