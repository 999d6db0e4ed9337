// The progress screens of TestStep 1 to 6 as the layer draws them, compared
// per pixel with Wine's GDI drawing the same calls (fixtures/screenN-640x480,
// made by fixtures/picture_reference.cpp). Texts are left out: each GDI
// draws its own system font; the boxes of both sides are masked.
#include <gtest/gtest.h>
#include "runner.h"
#include "picture_png.h"
#include "progress_screens.h"
#include "timed_child.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

void ProgressScenario()
{
    HWND window = OpenTestWindow();
    HDC dc = GetDC(window);
    SetUpPicture(window, dc);
    const std::string prefix = std::getenv("RUNNER_OUT");
    DrawProgressScreens(dc, [&](int step) {
        WriteClientArea(dc, RectClient, prefix + "-screen" + std::to_string(step) + ".ppm");
        RECT boxes[8];
        const int n = ProgressTextBoxes(dc, boxes);
        for (int i = 0; i < n; ++i) {
            char line[96];
            snprintf(line, sizeof line, "%ld %ld %ld %ld", (long)boxes[i].left, (long)boxes[i].top,
                     (long)boxes[i].right, (long)boxes[i].bottom);
            ReportText(("box" + std::to_string(step) + "_" + std::to_string(i)).c_str(), line);
        }
        // The colours the screen leaves for every later text.
        Report(("text" + std::to_string(step)).c_str(), GetTextColor(dc));
        Report(("back" + std::to_string(step)).c_str(), GetBkColor(dc));
    });
}

const ChildScenario progress("progress", ProgressScenario);

std::vector<PixelBox> ReadBoxes(const std::string& path)
{
    std::vector<PixelBox> boxes;
    std::ifstream in(path);
    PixelBox b;
    while (in >> b.left >> b.top >> b.right >> b.bottom)
        boxes.push_back(b);
    return boxes;
}

TEST(ProgressScreens, MatchReferenceOutsideTexts)
{
    const std::string folder = MakeTempFolder("runner-progress");
    // 800 pixels wide: the spiral's step is 12.
    struct { const char* size; int bits; int firstStep; } cases[] = {
        {"640x480", 32, 1}, {"640x480", 16, 1}, {"800x600", 32, 6},
    };
    for (const auto& s : cases) {
        const int bits = s.bits;
        SCOPED_TRACE(::testing::Message() << s.size << " x " << bits);
        const std::string prefix = folder + "/" + s.size + "x" + std::to_string(bits);
        ChildReport r = RunChildScenario({"RUNNER_SCENARIO=progress", "RUNNER_OUT=" + prefix,
                                          std::string("W32_DISPLAY=") + s.size + "x" + std::to_string(bits)});
        ASSERT_EQ(r.number("done"), 1) << r.output;
        for (int step = s.firstStep; step <= 6; ++step) {
            SCOPED_TRACE(::testing::Message() << "TestStep " << step);
            const std::string base = TESTS_SOURCE_DIR "/runner/fixtures/screen" + std::to_string(step) + "-" + s.size;
            RgbImage reference, drawn;
            ASSERT_TRUE(ReadPng(base + ".png", reference));
            ASSERT_TRUE(ReadPpm(prefix + "-screen" + std::to_string(step) + ".ppm", drawn));
            std::vector<PixelBox> masks = ReadBoxes(base + ".txt");
            for (int i = 0; i < 8; ++i) {
                const std::string key = "box" + std::to_string(step) + "_" + std::to_string(i);
                if (!r.has(key))
                    continue;
                PixelBox b;
                if (sscanf(r.text(key).c_str(), "%d %d %d %d", &b.left, &b.top, &b.right, &b.bottom) == 4)
                    masks.push_back(b);
            }
            // The reference's client area is 480 rows, ours shorter: the
            // bottom outline row of the background differs, the rest not.
            const int rows = drawn.height - 1;
            Comparison c = CompareImages(drawn, 0, 0, reference, rows, masks,
                                         bits == 16 ? ColourMatch::Rgb565 : ColourMatch::Exact);
            const std::string diff = prefix + "-screen" + std::to_string(step) + "-diff.png";
            if (c.different)
                WritePng(diff, c.differences);
            EXPECT_EQ(c.different, 0) << "of " << c.compared << " pixels; first at (" << c.firstX << ", "
                                      << c.firstY << "): drawn " << int(c.drawn[0]) << "," << int(c.drawn[1])
                                      << "," << int(c.drawn[2]) << " expected " << int(c.expected[0]) << ","
                                      << int(c.expected[1]) << "," << int(c.expected[2]) << "; see " << diff;
            EXPECT_EQ(r.number("text" + std::to_string(step)), PALETTEINDEX(0));
            EXPECT_EQ(r.number("back" + std::to_string(step)), PALETTEINDEX(15));
        }
    }
    if (!HasFailure())
        RemoveFolder(folder);
}

}  // namespace
