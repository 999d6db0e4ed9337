// COMDLG32: the open-file dialog.
#pragma once
#include <windows.h>
