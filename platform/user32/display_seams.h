// The window manager's side of the display's seams: what the input script
// aims at and the window tree the snapshots write. Registered by the message
// queue, so they are there whenever a program has a queue.
#pragma once

namespace w32::user {

void register_input_targets();
void register_window_tree();

}  // namespace w32::user
