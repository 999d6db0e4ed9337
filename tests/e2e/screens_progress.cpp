// Tarnel's progress screens as the screen shows them between steps
// (W32_SNAPSHOT_DIR), compared per pixel with Wine's GDI drawing the same
// screens (tests/runner/fixtures/screenN-640x480.png). The texts are masked:
// each GDI has its own system font, and the figures and seconds vary.
#include <gtest/gtest.h>
#include "runner/picture_png.h"
#include "tarnel_child.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>

namespace {

std::vector<std::string> Snapshots(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every text of the screen at 640 x 480, widely enough for any font and
// any figure: the two lines at the top, and each test's label.
const std::vector<PixelBox> textMasks = {
    {0, 0, 640, 50},        // instructions, seconds, screen setting
    {34, 181, 354, 199},    // test 1, under the upper left area
    {244, 275, 564, 293},   // test 2, over the grid
    {34, 284, 354, 302},    // test 3, over the lower left area
    {450, 181, 640, 199},   // test 4, under the upper right area
    {450, 284, 640, 302},   // test 5, over the lower right area
};

TEST(Screens, ProgressScreensBetweenSteps)
{
    RgbImage references[1 + 6];
    for (int n = 1; n <= 6; ++n)
        ASSERT_TRUE(ReadPng(TESTS_SOURCE_DIR "/runner/fixtures/screen" + std::to_string(n) + "-640x480.png",
                            references[n]));

    TarnelFolder folder;
    const std::string shots = folder.Path() + "/shots";
    mkdir(shots.c_str(), 0700);
    TarnelRun run = folder.Run("RUN RUNSECS 1", {{"W32_DISPLAY", "640x480x32"},
                                                 {"W32_CLOCK_SCALE", "1e6"},
                                                 {"W32_SNAPSHOT_DIR", shots}});
    ASSERT_TRUE(run.exited) << run.stderrText;
    std::vector<RgbImage> images;
    for (const std::string& path : Snapshots(shots)) {
        images.emplace_back();
        ASSERT_TRUE(ReadPng(path, images.back())) << path;
    }
    ASSERT_GE(images.size(), 6u);

    // Where the client area sits on the screen: a maximised window has its
    // frame off the screen, so its client area starts at the left edge just
    // below the 19-pixel caption. Compared there and nowhere else, so a
    // client area drawn in the wrong place fails.
    const int bestDx = 0, bestDy = 19;
    const int rows = std::min(references[1].height, images[0].height - bestDy) - 1;

    // Screens 1 to 6 come in order, each in a later snapshot than the last.
    // Differences are kept for a look after the run's folder is gone.
    std::string diffFolder;
    size_t from = 0;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(::testing::Message() << "TestStep " << n << ", client at (" << bestDx << ", " << bestDy << ")");
        size_t found = images.size();
        Comparison closest;
        closest.different = LONG_MAX;
        for (size_t i = from; i < images.size(); ++i) {
            Comparison c = CompareImages(images[i], bestDx, bestDy, references[n], rows, textMasks,
                                         ColourMatch::Exact);
            if (c.different < closest.different)
                closest = std::move(c), found = i;
            if (closest.different == 0)
                break;
        }
        ASSERT_LT(found, images.size());
        std::string diff;
        if (closest.different) {
            char kept[] = "/tmp/tarnel-screens-XXXXXX";
            if (diffFolder.empty())
                diffFolder = mkdtemp(kept) ? kept : "/tmp";
            diff = diffFolder + "/screen" + std::to_string(n) + "-diff.png";
            WritePng(diff, closest.differences);
        }
        EXPECT_EQ(closest.different, 0)
            << "closest snapshot " << found + 1 << " differs in " << closest.different << " of "
            << closest.compared << " pixels, first at (" << closest.firstX << ", " << closest.firstY
            << "): drawn " << int(closest.drawn[0]) << "," << int(closest.drawn[1]) << ","
            << int(closest.drawn[2]) << " expected " << int(closest.expected[0]) << ","
            << int(closest.expected[1]) << "," << int(closest.expected[2]) << "; see " << diff;
        from = found + 1;
    }
}

}  // namespace
