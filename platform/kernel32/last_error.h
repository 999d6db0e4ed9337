// The value GetLastError returns, set by the layer's calls that fail.
#pragma once
#include <cstdint>

namespace w32::kernel {

// Sets the value GetLastError returns on this thread.
void set_last_error(uint32_t code);

}  // namespace w32::kernel
