// probediff: compares two folders written by gdiprobe (ours and a reference
// GDI), case by case. Prints the number of differing pixels per case, a small
// map of the first mismatches, and a tally per primitive. Text cases compare
// layout only (fonts differ): the box the ink covers and any ink outside the
// clip rectangle.
//
//   probediff OURS REF [--map-rows N] [--quiet]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::string values;
    bool hasClip = false;
    int clip[4] = {0, 0, 0, 0};
    unsigned pixel(int x, int y) const
    {
        const unsigned char* p = &rgb[3 * (size_t(y) * width + x)];
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    }
};

// Reads a binary PPM with gdiprobe's comment lines; false on anything malformed.
bool load(const std::string& path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != "P6")
        return false;
    int fields[3], got = 0;
    while (got < 3 && std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') {
            if (line.rfind("# values ", 0) == 0)
                image.values = line.substr(9);
            else if (std::sscanf(line.c_str(), "# clip %d %d %d %d", &image.clip[0], &image.clip[1], &image.clip[2],
                                 &image.clip[3]) == 4)
                image.hasClip = true;
            continue;
        }
        std::istringstream words(line);
        while (got < 3 && words >> fields[got])
            ++got;
    }
    if (got < 3 || fields[0] <= 0 || fields[1] <= 0 || fields[0] > 4096 || fields[1] > 4096 || fields[2] != 255)
        return false;
    image.width = fields[0];
    image.height = fields[1];
    image.rgb.resize(size_t(3) * image.width * image.height);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return in.gcount() == std::streamsize(image.rgb.size());
}

const unsigned Background = 0xFFFFFF;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
};

std::string describe(const Box& b)
{
    if (b.empty())
        return "none";
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", b.left, b.top, b.right, b.bottom);
    return text;
}

struct Ink {
    Box box;
    int outside = 0;
};

Ink ink(const Image& im)
{
    Ink result;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (im.pixel(x, y) != Background) {
                result.box.add(x, y);
                bool in = im.hasClip && x >= im.clip[0] && x < im.clip[2] && y >= im.clip[1] && y < im.clip[3];
                if (!in)
                    ++result.outside;
            }
    return result;
}

// One character per pixel of the mismatch's neighbourhood: '.' background in
// both, '#' the same ink in both, 'o' ink only ours, 'r' ink only in the
// reference, 'x' ink in both but of different colours.
void printMap(const Image& a, const Image& b, const Box& diff, int maxRows)
{
    int left = std::max(0, diff.left - 2), right = std::min(a.width - 1, diff.right + 2);
    int top = std::max(0, diff.top - 2), bottom = std::min(a.height - 1, std::min(diff.bottom + 2, top + maxRows - 1));
    std::printf("      x=%d..%d  (o ours only, r reference only, x colour differs, # same ink)\n", left, right);
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x) {
            unsigned p = a.pixel(x, y), q = b.pixel(x, y);
            bool inkA = p != Background, inkB = q != Background;
            row += p == q ? (inkA ? '#' : '.') : inkA && inkB ? 'x' : inkA ? 'o' : 'r';
        }
        std::printf("  %3d %s\n", y, row.c_str());
    }
}

std::string primitive(const std::string& name)
{
    return name.substr(0, name.find('_'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: probediff OURS REF [--map-rows N] [--quiet]\n");
        return 2;
    }
    std::string ours = argv[1], ref = argv[2];
    int mapRows = 14;
    bool quiet = false;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--map-rows") && i + 1 < argc)
            mapRows = std::max(1, std::min(200, std::atoi(argv[++i])));
        else if (!std::strcmp(argv[i], "--quiet"))
            quiet = true;
    }

    std::ifstream index(ours + "/index.txt");
    if (!index) {
        std::fprintf(stderr, "probediff: no %s/index.txt\n", ours.c_str());
        return 2;
    }
    struct Tally { int cases = 0, differ = 0; long pixels = 0; };
    std::map<std::string, Tally> tally;
    int total = 0, differing = 0, missing = 0;
    std::string name;
    while (std::getline(index, name)) {
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (name.empty())
            continue;
        ++total;
        Tally& t = tally[primitive(name)];
        ++t.cases;
        Image a, b;
        if (!load(ours + "/" + name + ".ppm", a) || !load(ref + "/" + name + ".ppm", b) || a.width != b.width ||
            a.height != b.height) {
            std::printf("%-26s MISSING or unreadable on one side\n", name.c_str());
            ++missing;
            ++t.differ;
            continue;
        }
        bool valuesDiffer = a.values != b.values;
        bool isText = primitive(name) == "text";
        if (isText) {
            Ink ia = ink(a), ib = ink(b);
            int slack = 3;
            bool boxClose = ia.box.empty() == ib.box.empty() &&
                            (ia.box.empty() || (std::abs(ia.box.left - ib.box.left) <= slack &&
                                                std::abs(ia.box.top - ib.box.top) <= slack &&
                                                std::abs(ia.box.right - ib.box.right) <= 2 * slack &&
                                                std::abs(ia.box.bottom - ib.box.bottom) <= slack));
            bool ok = boxClose && ia.outside == 0 && ib.outside == 0;
            if (!ok) {
                ++differing;
                ++t.differ;
            }
            std::printf("%-26s %s  ink ours %s ref %s  outside clip ours %d ref %d\n", name.c_str(),
                        ok ? "layout ok  " : "LAYOUT DIFF", describe(ia.box).c_str(), describe(ib.box).c_str(),
                        ia.outside, ib.outside);
            if (valuesDiffer && !quiet)
                std::printf("      values ours: %s\n      values ref:  %s\n", a.values.c_str(), b.values.c_str());
            continue;
        }
        Box diff;
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++count;
                    diff.add(x, y);
                }
        if (count == 0 && !valuesDiffer) {
            if (!quiet)
                std::printf("%-26s     0 differ\n", name.c_str());
            continue;
        }
        ++differing;
        ++t.differ;
        t.pixels += count;
        std::printf("%-26s %5d differ%s\n", name.c_str(), count, valuesDiffer ? "  (call results differ)" : "");
        if (valuesDiffer)
            std::printf("      values ours: %s\n      values ref:  %s\n", a.values.c_str(), b.values.c_str());
        if (count) {
            int shown = 0;
            std::printf("      first:");
            for (int y = 0; y < a.height && shown < 4; ++y)
                for (int x = 0; x < a.width && shown < 4; ++x)
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        std::printf(" (%d,%d) ours %06X ref %06X;", x, y, a.pixel(x, y), b.pixel(x, y));
                        ++shown;
                    }
            std::printf("\n");
            if (!quiet)
                printMap(a, b, diff, mapRows);
        }
    }

    std::printf("\nper primitive:\n");
    for (const auto& [prim, t] : tally)
        std::printf("  %-10s %3d cases, %3d differ, %6ld pixels\n", prim.c_str(), t.cases, t.differ, t.pixels);
    std::printf("%d cases: %d match, %d differ%s\n", total, total - differing - missing, differing + missing,
                missing ? " (some missing)" : "");
    return differing + missing ? 1 : 0;
}
