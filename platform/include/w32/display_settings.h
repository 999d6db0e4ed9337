// Display modes and settings: EnumDisplaySettingsA, ChangeDisplaySettingsA, DEVMODEA.
// Included by windows.h after the base, KERNEL32, USER32 and GDI32 declarations.
#pragma once
