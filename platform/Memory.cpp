#include "platform/Memory.h"

#include <sys/mman.h>

namespace platform {

void AdviseLargePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // A refusal (no transparent huge pages in this kernel) leaves ordinary pages: nothing to report.
    (void)madvise(p, bytes, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace platform
