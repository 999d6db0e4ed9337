// The test picture as the layer draws it, compared per pixel with the same
// picture drawn by Wine's GDI from the same code (fixtures/picture-640x480.png,
// made by fixtures/picture_reference.cpp), at every depth.
#include <gtest/gtest.h>
#include "runner.h"
#include "picture_png.h"
#include "timed_child.h"

#include <cstdlib>
#include <unistd.h>

namespace {

void PictureScenario()
{
    HWND window = OpenTestWindow();
    HDC dc = GetDC(window);
    SetUpPicture(window, dc);
    Report("clientwidth", RectClient.right - RectClient.left);
    Report("clientheight", RectClient.bottom - RectClient.top);
    Report("palette", TestPalette != NULL);
    Report("picturedc", PictureDC != NULL && PictureBitmap != NULL);
    Report("banddc", BandDC != NULL && BandBitmap != NULL);
    WriteClientArea(dc, RectClient, std::getenv("RUNNER_OUT"));
}

const ChildScenario picture("picture", PictureScenario);

// At 8 bits a palette of 256 reserved entries meets 20 static colours: the
// entries from 236 on have no slot of their own, and only the colour band
// draws with them.
RECT Band;
bool NoSlotAt8Bits(int x, int y, const uint8_t*)
{
    return x >= Band.left && x < Band.right && y >= Band.top && y < Band.bottom &&
           (x - Band.left) % 257 >= 236;
}

struct PictureCase {
    int width, height, bits;
    ColourMatch match;
    bool (*skip)(int, int, const uint8_t*);
};

const PictureCase pictureCases[] = {
    {640, 480, 32, ColourMatch::Exact, nullptr},
    {640, 480, 24, ColourMatch::Exact, nullptr},
    {640, 480, 16, ColourMatch::Rgb565, nullptr},
    {640, 480, 8, ColourMatch::Exact, NoSlotAt8Bits},
    // 166 steps; the framed block runs under the colour band.
    {1024, 768, 32, ColourMatch::Exact, nullptr},
};

TEST(Picture, MatchesReferenceAtEveryDepth)
{
    const std::string folder = MakeTempFolder("runner-picture");
    for (const PictureCase& p : pictureCases) {
        const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
        SCOPED_TRACE(::testing::Message() << size << " x " << p.bits);
        RgbImage reference;
        ASSERT_TRUE(ReadPng(TESTS_SOURCE_DIR "/runner/fixtures/picture-" + size + ".png", reference));
        const std::string name = folder + "/picture-" + size + "x" + std::to_string(p.bits);
        ChildReport r = RunChildScenario({"RUNNER_SCENARIO=picture", "RUNNER_OUT=" + name + ".ppm",
                                          "W32_DISPLAY=" + size + "x" + std::to_string(p.bits)});
        ASSERT_EQ(r.number("done"), 1) << r.output;
        EXPECT_EQ(r.number("palette"), 1);
        EXPECT_EQ(r.number("picturedc"), 1);
        EXPECT_EQ(r.number("banddc"), 1);
        RgbImage drawn;
        ASSERT_TRUE(ReadPpm(name + ".ppm", drawn)) << r.output;
        EXPECT_EQ(drawn.width, p.width);
        // The picture ends above the lowest quarter; below is background.
        ASSERT_GE(drawn.height, p.height * 7 / 8);
        ScreenWidth = p.width, ScreenHeight = p.height, ScreenBits = p.bits;
        MarginX = p.width / 20, MarginY = p.height / 8;
        SetUpLayout();
        Band = RectMiddleBand;
        Comparison c = CompareImages(drawn, 0, 0, reference, drawn.height, {}, p.match, p.skip);
        if (c.different)
            WritePng(name + "-diff.png", c.differences);
        EXPECT_EQ(c.different, 0) << "of " << c.compared << " pixels; first at (" << c.firstX << ", " << c.firstY
                                  << "): drawn " << int(c.drawn[0]) << "," << int(c.drawn[1]) << ","
                                  << int(c.drawn[2]) << " expected " << int(c.expected[0]) << ","
                                  << int(c.expected[1]) << "," << int(c.expected[2]) << "; differences in "
                                  << name << "-diff.png";
    }
    if (!HasFailure())
        RemoveFolder(folder);
}

}  // namespace
