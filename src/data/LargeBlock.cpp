/*
 * Takes a large block with malloc or, on Linux from 2 MB up, as 2 MB-aligned memory marked for
 * huge pages.
 */
#include "data/LargeBlock.h"

#include <QtGlobal>

#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace vanteo {

void *AllocateLargeBlock(std::size_t &bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
    if (bytes >= HugePageBytes) {
        // Rounds up to whole huge pages, since aligned_alloc wants a multiple of the alignment: 5
        // MB becomes 6 MB.
        const std::size_t rounded = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
        if (void *block = std::aligned_alloc(HugePageBytes, rounded)) {
            madvise(block, rounded, MADV_HUGEPAGE);
            bytes = rounded;
            return block;
        }
    }
#endif
    return std::malloc(bytes);
}

} // namespace vanteo
