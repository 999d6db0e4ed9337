// The eight tests in the order the run sequence steps through them.
#include "runner.h"

void RunTestStep(HDC dc, int step)
{
    static void (*const tests[1 + 8])(HDC) = {
        nullptr,
        TestBitBltFromMemory,
        TestEllipse,
        TestFillRectangle,
        TestSetPixel,
        TestLineTo,
        TestBitBltFromScreen,
        TestTenThousandLines,
        TestThousandEllipses,
    };
    if (step >= 1 && step <= 8)
        tests[step](dc);
}
