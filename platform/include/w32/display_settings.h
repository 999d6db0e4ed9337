// Display modes and settings: EnumDisplaySettingsA, ChangeDisplaySettingsA, DEVMODEA.
// Included by windows.h after the base, KERNEL32, USER32 and GDI32 declarations.
#pragma once

#ifndef RC_INVOKED

typedef struct _POINTL { LONG x, y; } POINTL, *PPOINTL;

// The documented 156-byte record, field for field, so a program that copies
// records or keeps a table of them sees the layout it was written for.
typedef struct _devicemodeA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    union {
        struct {
            short dmOrientation;
            short dmPaperSize;
            short dmPaperLength;
            short dmPaperWidth;
            short dmScale;
            short dmCopies;
            short dmDefaultSource;
            short dmPrintQuality;
        };
        struct {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    union {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEA, *PDEVMODEA, *LPDEVMODEA;
typedef DEVMODEA DEVMODE;
typedef LPDEVMODEA LPDEVMODE;

#ifdef __cplusplus
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA is 156 bytes");
static_assert(offsetof(DEVMODEA, dmSize) == 36, "dmSize");
static_assert(offsetof(DEVMODEA, dmFields) == 40, "dmFields");
static_assert(offsetof(DEVMODEA, dmPosition) == 44, "dmPosition");
static_assert(offsetof(DEVMODEA, dmColor) == 60, "dmColor");
static_assert(offsetof(DEVMODEA, dmFormName) == 70, "dmFormName");
static_assert(offsetof(DEVMODEA, dmLogPixels) == 102, "dmLogPixels");
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104, "dmBitsPerPel");
static_assert(offsetof(DEVMODEA, dmPelsWidth) == 108, "dmPelsWidth");
static_assert(offsetof(DEVMODEA, dmPelsHeight) == 112, "dmPelsHeight");
static_assert(offsetof(DEVMODEA, dmDisplayFlags) == 116, "dmDisplayFlags");
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120, "dmDisplayFrequency");
static_assert(offsetof(DEVMODEA, dmPanningHeight) == 152, "dmPanningHeight");
#endif

BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* devMode);
#define EnumDisplaySettings EnumDisplaySettingsA
LONG ChangeDisplaySettingsA(DEVMODEA* devMode, DWORD flags);
#define ChangeDisplaySettings ChangeDisplaySettingsA

#endif  // RC_INVOKED

#define DM_SPECVERSION 0x0401

// dmFields
#define DM_ORIENTATION 0x00000001L
#define DM_POSITION 0x00000020L
#define DM_DISPLAYORIENTATION 0x00000080L
#define DM_LOGPIXELS 0x00020000L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_DISPLAYFIXEDOUTPUT 0x20000000L

// Mode numbers of EnumDisplaySettingsA beside 0, 1, 2, ...
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)

// ChangeDisplaySettingsA flags
#define CDS_UPDATEREGISTRY 0x00000001
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
#define CDS_GLOBAL 0x00000008
#define CDS_SET_PRIMARY 0x00000010
#define CDS_NORESET 0x10000000
#define CDS_RESET 0x40000000

// ChangeDisplaySettingsA results
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_NOTUPDATED (-3)
#define DISP_CHANGE_BADFLAGS (-4)
#define DISP_CHANGE_BADPARAM (-5)

// Sent to top-level windows after a change: wParam bits per pixel,
// lParam MAKELPARAM(width, height).
#ifndef WM_DISPLAYCHANGE
#define WM_DISPLAYCHANGE 0x007E
#endif
