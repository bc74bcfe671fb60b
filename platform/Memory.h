// Hints to the system about memory the game allocates itself.
#pragma once
#include <cstddef>

namespace platform {

// Asks the system to back [p, p + bytes) with large pages where it can, so that walking thousands of
// objects spread over it does not keep missing the address translation cache. Only a hint: nothing
// changes but speed, and nothing happens where the system does not offer them.
void AdviseLargePages(void* p, std::size_t bytes);

}  // namespace platform
