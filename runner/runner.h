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
// The 256 entries of TestPalette: a 8 x 8 x 4 colour cube under the sixteen
// standard colours, all PC_RESERVED.
void FillTestPaletteEntries(PALETTEENTRY entries[256]);
// Copies RectTopRight of the window into SnapshotDC (test 4, on completion).
void TakeSnapshot(HDC dc);

// ---------------------------------------------------------- drawing helpers
// A new brush of palette index `index`, one Rectangle over `area` with the
// pen in force, then the previous brush back and the new one deleted.
void FillArea(HDC dc, int index, const RECT& area);
// ExtTextOutA at (x, y), ETO_CLIPPED to RectClient, `count` characters.
void DrawClippedText(HDC dc, int x, int y, const char* text, int count);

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

// One pixel-rate test (1 to 6) as the timed skeleton runs it.
struct PixelRateTest {
    int number;                          // 1..6: index of BatchCount, PassTotal, ResultSet
    const char* name;                    // formatted into TestLabel when the test starts
    void (*prepare)(HDC dc);             // before the number text: clears, objects, credits
    void (*segmentStart)(HDC dc);        // at every segment start, before the label; or null
    const RECT* labelArea;               // label at (left - 12, bottom + 15) when below,
    bool labelBelow;                     //   else at (left - 12, top - 30)
    int labelCount;                      // characters of the label drawn
    void (*pass)(HDC dc, int passInBatch);
    double (*rate)();                    // the figure, from PassTotal and TestElapsed
    const char* resultFormat;            // "%f"-style text of the figure; null: none
    void (*finish)(HDC dc, bool completed);  // on every way out; or null
};
// The segments of batches: true when all ran, false when an escape ended the
// run (EscapeFlag set, TestStep 9).
bool RunTimedSegments(HDC dc, const PixelRateTest& test);
// The whole test: texts, segments, figure and result text, finish.
void RunPixelRateTest(HDC dc, const PixelRateTest& test);

// ------------------------------------------------------------------- the tests
extern double PassCredit[1 + 8];
extern double LinePixels;
extern int RepeatFactor;
extern const PixelRateTest BitBltFromMemoryTest, EllipseTest, FillRectangleTest, SetPixelTest,
    LineToTest, BitBltFromScreenTest;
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
// The three texts from given values, so any machine's can be formed.
void FormatOsText(char* out, size_t capacity, const OSVERSIONINFOA* version);
void FormatCpuText(char* out, size_t capacity, DWORD processorType, const char* vendor,
                   unsigned int features, unsigned int model, unsigned int mhz);
void FormatMemoryText(char* out, size_t capacity, const MEMORYSTATUS* status);
// Counter ticks per microsecond over one trial, rounded half up; 0 when the
// seconds give no usable figure.
unsigned int ClockTrialValue(unsigned int startTicks, unsigned int endTicks, double seconds);
