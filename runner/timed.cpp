// The timing skeleton of the six pixel-rate tests. A test runs in segments;
// a segment repeats batches until the clock passes SegmentSeconds, and every
// batch ends with a flush and a pixel read-back inside the timed interval, so
// drawing the system has queued is paid for by the test that queued it.
#include "runner.h"

void SetBatchCounts()
{
    static const int counts[1 + 6] = {0, 1, 25, 3, 4, 50, 5};
    for (int k = 1; k <= 6; ++k)
        BatchCount[k] = counts[k];
}

void BatchCheck(HDC dc)
{
    GdiFlush();
    SetPixel(dc, 2, 1, 0);
    PixelCheck |= GetPixel(dc, 2, 1);
    ReadElapsed();
}

bool RunTimedSegments(HDC dc, const PixelRateTest& test)
{
    const int k = test.number;
    const RECT& area = *test.labelArea;
    const int labelX = area.left - 12, labelY = test.labelBelow ? area.bottom + 15 : area.top - 30;
    TestElapsed = 0;
    int segmentCounter = 0;
    do {
        if (test.segmentStart)
            test.segmentStart(dc);
        DrawClippedText(dc, labelX, labelY, TestLabel[k], test.labelCount);
        StartClock();
        do {
            for (int p = 0; p < BatchCount[k]; ++p)
                test.pass(dc, p);
            BatchCheck(dc);
            PassTotal[k] += BatchCount[k];
            if (EscapeRequested()) {
                EscapeFlag = 1;
                TestStep = 9;
                return false;
            }
        } while (LastElapsed < SegmentSeconds);
        TestElapsed += LastElapsed;
        if (!ProgressRedraw(dc))
            return false;
        segmentCounter += 5;
    } while (segmentCounter < TestSeconds);
    return true;
}

void RunPixelRateTest(HDC dc, const PixelRateTest& test)
{
    const int k = test.number;
    if (test.prepare)
        test.prepare(dc);
    snprintf(TestLabel[k], sizeof TestLabel[k], "%s", test.name);
    snprintf(ProgressText, sizeof ProgressText, " Test %d                          ", k);
    DrawClippedText(dc, MarginX, MarginY / 2, ProgressText, 24);

    const bool completed = RunTimedSegments(dc, test);
    if (completed) {
        ResultSet[k] = test.rate();
        if (test.resultFormat)
            snprintf(TestLabel[k], sizeof TestLabel[k], test.resultFormat, ResultSet[k]);
    }
    if (test.finish)
        test.finish(dc, completed);
}
