// What other modules learn of the programs this one starts.
#pragma once

namespace w32::kernel {

// Called on the caller's thread each time CreateProcessA has started a
// program (one hook; null removes it).
void set_child_started_hook(void (*hook)());

}  // namespace w32::kernel
