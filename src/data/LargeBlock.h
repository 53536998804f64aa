#pragma once

#include <cstddef>

namespace vanteo {

// Memory for a large block that is filled soon after it is taken: on Linux a block of 2 MB or
// more is asked for as huge pages, so the kernel maps 2 MB at one fault instead of 4 KB (faults
// are dear on a virtual machine). bytes is rounded up to what was taken. Null when there is no
// memory; given back with std::free.
void *AllocateLargeBlock(std::size_t &bytes);

} // namespace vanteo
