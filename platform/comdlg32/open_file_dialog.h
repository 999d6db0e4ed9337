// The open-file dialog's controls and its hook for tests.
#pragma once
#include <windows.h>

#include <functional>

namespace w32::comdlg {

// Control ids, those of the classic common dialog template.
namespace open_file_ids {
constexpr int read_only = 0x0410;
constexpr int static_file_type = 0x0441;
constexpr int folder_path = 0x0440;
constexpr int static_file_name = 0x0442;
constexpr int static_folders = 0x0443;
constexpr int file_list = 0x0460;
constexpr int folder_list = 0x0461;
constexpr int file_type = 0x0470;
constexpr int file_name = 0x0480;
}  // namespace open_file_ids

// Called with the dialog each time GetOpenFileNameA has shown it, before
// its loop runs: a test can look at it and queue input. nullptr: none.
void set_open_file_hook(std::function<void(HWND dialog)> hook);

}  // namespace w32::comdlg
