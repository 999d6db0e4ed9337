// The display's mode list and the W32_MODES text that replaces it.
#include "display/modes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace w32::display {
namespace {

// One item of the list for a message: cut, and without control bytes.
std::string shown(const char* start, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length && text.size() < 40; ++i) {
        unsigned char c = static_cast<unsigned char>(start[i]);
        text += c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    if (length > 40) text += "...";
    return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool parse_mode_list(const char* text, std::vector<OfferedMode>& modes, std::string& error)
{
    if (!text) {
        error = "no list";
        return false;
    }
    std::vector<OfferedMode> list;
    const char* p = text;
    for (int item = 1;; ++item) {
        const char* end = std::strchr(p, ',');
        if (!end) end = p + std::strlen(p);
        const char* start = p;
        const char* stop = end;
        while (start < stop && is_blank(*start)) ++start;
        while (stop > start && is_blank(stop[-1])) --stop;
        const std::string whole(start, size_t(stop - start));
        const std::string label = "item " + std::to_string(item) + " \"" + shown(start, whole.size()) + "\"";
        if (whole.empty()) {
            error = "item " + std::to_string(item) + " is empty";
            return false;
        }
        OfferedMode offered;
        std::string setting = whole;
        if (const size_t bang = whole.find('!'); bang != std::string::npos) {
            const std::string mark = whole.substr(bang + 1);
            if (strcasecmp(mark.c_str(), "restart") == 0)
                offered.mark = ModeMark::restart;
            else if (strcasecmp(mark.c_str(), "fail") == 0)
                offered.mark = ModeMark::fail;
            else {
                error = label + ": the mark is not !restart or !fail";
                return false;
            }
            setting = whole.substr(0, bang);
        }
        if (!parse_mode(setting.c_str(), offered.mode)) {
            error = label + " is not WIDTHxHEIGHTxBITS@HZ (bits 8, 16, 24 or 32)";
            return false;
        }
        if (!large_enough(offered.mode)) {
            error = label + " is smaller than 640 x 480, the smallest setting offered";
            return false;
        }
        for (const OfferedMode& earlier : list)
            if (same_mode(earlier.mode, offered.mode)) {
                error = label + " is listed twice";
                return false;
            }
        list.push_back(offered);
        if (!*end) break;
        p = end + 1;
    }
    modes = std::move(list);
    return true;
}

std::vector<OfferedMode> default_mode_list()
{
    struct Size { int width, height; bool wide; };
    // Sizes in enumeration order (by width, then height); the wide ones are
    // what flat panels of the day add, at their one rate.
    static const Size sizes[] = {
        {640, 480, false},   {800, 600, false},   {1024, 768, false},  {1152, 864, false},
        {1280, 720, true},   {1280, 800, true},   {1280, 1024, false}, {1440, 900, true},
        {1600, 1200, false}, {1680, 1050, true},  {1800, 1440, false}, {1920, 1080, true},
        {1920, 1200, true},  {1920, 1440, false}, {2048, 1536, false},
    };
    static const int depths[] = {8, 16, 24, 32};
    static const int rates[] = {60, 75, 85};
    std::vector<OfferedMode> list;
    for (int bits : depths)
        for (const Size& s : sizes)
            for (int hz : rates) {
                if (s.wide && hz != 60) continue;
                list.push_back(OfferedMode{Mode{s.width, s.height, bits, hz}, ModeMark::none});
            }
    return list;
}

const OfferedMode* find_offered(const std::vector<OfferedMode>& modes, const Mode& wanted)
{
    for (const OfferedMode& offered : modes) {
        const Mode& m = offered.mode;
        if (m.width != wanted.width || m.height != wanted.height || m.bits != wanted.bits) continue;
        if (wanted.hz <= 1 || m.hz == wanted.hz) return &offered;
    }
    return nullptr;
}

const std::vector<OfferedMode>& offered_modes()
{
    static const std::vector<OfferedMode> list = [] {
        const char* text = std::getenv("W32_MODES");
        if (!text || !*text) return default_mode_list();
        std::vector<OfferedMode> parsed;
        std::string error;
        if (!parse_mode_list(text, parsed, error)) {
            std::fprintf(stderr, "w32: W32_MODES refused: %s\n", error.c_str());
            std::exit(2);
        }
        return parsed;
    }();
    return list;
}

}  // namespace w32::display
