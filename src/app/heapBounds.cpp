// heapBounds: one large block taken and freed through malloc.
#include "heapBounds.h"

#include <cstdlib>

void raiseHeapBounds()
{
#ifdef __GLIBC__
    // Volatile: a block taken and freed unused may be left out by the compiler.
    char* volatile block = static_cast<char*>(std::malloc(heapBoundsBlock));
    if (!block)
        return;
    block[0] = 0;
    std::free(block);
#endif
}
