// List boxes, edit controls and the other control messages beyond windows.h's buttons and statics.
// Included by windows.h after the base, KERNEL32, USER32 and GDI32 declarations.
#pragma once
