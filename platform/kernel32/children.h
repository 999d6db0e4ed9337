// What other modules learn of the programs this one starts.
#pragma once

namespace w32::kernel {

enum class ChildEvent { started, ended };

// Called on the caller's thread when CreateProcessA has started a program,
// and when a wait or a look at its exit code finds that it has ended (one
// hook; null removes it).
void set_child_hook(void (*hook)(ChildEvent));

}  // namespace w32::kernel
