// Tarnel's program-wide state with its initial values.
#include "runner.h"

int TestStep = 0;
int QuitFlag = 0;
int EscapeFlag = 0;
int EscapeKeyState = 0;
int CommandGiven = 0;
int WriteHeader = 1;
int WriteResult = 1;
int WriteFooter = 1;
int TestSeconds = 5;
double SegmentSeconds = 5.0;
char CommandText[CommandTextSize];
int ScreenWidth, ScreenHeight, ScreenBits;
int MarginY, MarginX;
char StatusText[64];
int StatusLength;
char TimeStamp[64];
unsigned int PixelCheck;
FILE* ResultsLog;
HWND TestWindow;
MSG Message;
HINSTANCE ProgramInstance;
const char* const LogName = "VideoLog.txt";
const char* const WindowTitle = " Dorvane's Windows Function Timing Test ";

int EllipseCell;
int GridColumns = 10;
int CentreHalfWidth;
RECT RectTopLeft, RectBottomLeft, RectTopRight, RectBottomRight;
RECT RectTopCentre, RectEllipseGrid, RectStatus, RectMiddleBand, RectClient;
int RandomColours[512];
int RandomPointX[10000];
int RandomPointY[10000];
HPALETTE TestPalette;
HPALETTE PreviousPalette;
HDC PictureDC;
HBITMAP PictureBitmap;
HDC BandDC;
HBITMAP BandBitmap;
HDC SnapshotDC;
HBITMAP SnapshotBitmap;
double ResultSet[1 + 8];
int PassTotal[1 + 8];

int GridX[10];
int GridY[10];
char ProgressText[128];
char TestLabel[1 + 6][64];
double TestElapsed;

LONGLONG StartCount;
double LastElapsed;
int BatchCount[1 + 6];

double PassCredit[1 + 8];
double LinePixels;
int RepeatFactor = 1;

char OsText[200];
char CpuText[200];
char MemoryText[200];
char CpuVendor[13];
unsigned int FeaturesCode;
unsigned int ModelCode;
unsigned int ClockMHz;
