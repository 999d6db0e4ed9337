// Dialog templates and the dialog manager.
// Included by windows.h after the base, KERNEL32, USER32 and GDI32 declarations.
#pragma once

// Dialog base units: the low word is the average character width of the
// system font, the high word its height. A dialog unit is a quarter of the
// width horizontally and an eighth of the height vertically.
LONG GetDialogBaseUnits(void);
