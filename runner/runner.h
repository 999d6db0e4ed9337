// Tarnel: program-wide state and the routines of the run. All state lives for
// the whole process with the initial values given in state.cpp. Per-test
// arrays are indexed by test number (1 to 8); entry 0 is unused.
#pragma once
#include <windows.h>
#include <stdio.h>

// ---------------------------------------------------------------- run sequence
extern int TestStep;          // 1..8: test the next idle turn runs; 9+: finished
extern int QuitFlag;
extern int EscapeFlag;
extern int EscapeKeyState;    // GetAsyncKeyState(VK_ESCAPE) at set-up, sign-extended
extern int CommandGiven;
extern int WriteHeader;
extern int WriteResult;
extern int WriteFooter;
extern int TestSeconds;       // 1..900
extern double SegmentSeconds;
enum { CommandTextSize = 256 };
extern char CommandText[CommandTextSize];
extern int ScreenWidth, ScreenHeight, ScreenBits;
extern int MarginY, MarginX;
extern char StatusText[64];
extern int StatusLength;
extern char TimeStamp[64];
extern unsigned int PixelCheck;
extern FILE* ResultsLog;
extern HWND TestWindow;
extern MSG Message;
extern HINSTANCE ProgramInstance;

extern const char* const LogName;      // "VideoLog.txt"
extern const char* const WindowTitle;

int RunTarnel(HINSTANCE instance, LPSTR commandTail, int cmdShow);
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Upper-cases the tail in place, copies it into CommandText (cut at 255
// characters) and applies every command word found in it.
void ReadCommandWords(char* commandTail);
void FreeDrawingObjects();

// ------------------------------------------------------------ layout, picture
extern int EllipseCell;
extern int GridColumns;
extern int CentreHalfWidth;
extern RECT RectTopLeft, RectBottomLeft, RectTopRight, RectBottomRight;
extern RECT RectTopCentre, RectEllipseGrid, RectStatus, RectMiddleBand, RectClient;
extern int RandomColours[512];
extern int RandomPointX[10000];
extern int RandomPointY[10000];
extern HPALETTE TestPalette;
extern HPALETTE PreviousPalette;
extern HDC PictureDC;
extern HBITMAP PictureBitmap;
extern HDC BandDC;
extern HBITMAP BandBitmap;
extern HDC SnapshotDC;
extern HBITMAP SnapshotBitmap;
extern double ResultSet[1 + 8];
extern int PassTotal[1 + 8];

void SeedRandom(unsigned int seed);
int NextRandom();  // 0..32767
// Random tables and the TestLayout (not RectClient), from the screen size.
void SetUpLayout();
// Reads RectClient, makes and realises TestPalette, draws the test picture,
// makes PictureDC/BandDC and clears ResultSet and PassTotal.
void SetUpPicture(HWND window, HDC dc);

// ------------------------------------------------------------ progress screen
extern int GridX[10];
extern int GridY[10];
extern char ProgressText[128];
extern char TestLabel[1 + 6][64];
extern double TestElapsed;
int ProgressRedraw(HDC dc);  // 0: escape seen, nothing drawn

// ------------------------------------------------------- clock, timed batches
extern LONGLONG StartCount;
extern double LastElapsed;
extern int BatchCount[1 + 6];
void StartClock();
double ReadElapsed();
bool EscapeRequested();
void SetBatchCounts();
void BatchCheck(HDC dc);

// ------------------------------------------------------------------- the tests
extern double PassCredit[1 + 8];
extern double LinePixels;
extern int RepeatFactor;
void TestBitBltFromMemory(HDC dc);   // 1
void TestEllipse(HDC dc);            // 2
void TestFillRectangle(HDC dc);      // 3
void TestSetPixel(HDC dc);           // 4
void TestLineTo(HDC dc);             // 5
void TestBitBltFromScreen(HDC dc);   // 6
void TestTenThousandLines(HDC dc);   // 7
void TestThousandEllipses(HDC dc);   // 8
bool DrawEllipseFrame(HDC dc);
void RunTestStep(HDC dc, int step);  // runs test number step

// ---------------------------------------------------------- system description
extern char OsText[200];
extern char CpuText[200];
extern char MemoryText[200];
extern char CpuVendor[13];
extern unsigned int FeaturesCode;
extern unsigned int ModelCode;
extern unsigned int ClockMHz;
void DescribeSystem();
void MeasureClockRate();
void TakeTimeStamp();  // fills TimeStamp from the local time
