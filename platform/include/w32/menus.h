// Menus: resources, the menu bar, popups and their commands.
// Included by windows.h after the base, KERNEL32, USER32 and GDI32 declarations.
#pragma once
