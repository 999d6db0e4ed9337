// Display settings: parsing "WIDTHxHEIGHTxBITS[@HZ]", the stored setting
// (one line of that text in a small file), and the setting in force.
#include "display/settings.h"
#include "display/modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace w32::display {
namespace {

constexpr const char* kStoredName = "display";

// Reads a decimal number of at most `limit`; advances p past it.
bool read_number(const char*& p, long limit, int& out)
{
    if (*p < '0' || *p > '9') return false;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > limit) return false;
    }
    out = int(value);
    return true;
}

bool make_dirs(const std::string& dir)
{
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

namespace {

// The stored setting as one to start in or return to: the layer stores only
// settings it offers, so one smaller than 640 x 480 is a damaged file (with
// it Tarnel measured a 1 x 1 screen and logged negative speeds).
bool usable_stored_mode(const std::string& dir, Mode& mode)
{
    Mode m;
    if (!read_stored_mode(dir, m) || !large_enough(m)) return false;
    mode = m;
    return true;
}

}  // namespace

bool parse_mode(const char* text, Mode& mode)
{
    if (!text) return false;
    // Sizes past what a surface can hold, and rates past any monitor's, are
    // typing errors rather than settings.
    constexpr long kMaxSide = 16384, kMaxHz = 1000;
    Mode m;
    const char* p = text;
    if (!read_number(p, kMaxSide, m.width) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!read_number(p, kMaxSide, m.height) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!read_number(p, 32, m.bits)) return false;
    m.hz = 60;
    if (*p == '@') {
        ++p;
        if (!read_number(p, kMaxHz, m.hz)) return false;
    }
    if (*p != '\0') return false;
    if (m.width < 1 || m.height < 1 || m.hz < 1) return false;
    if (m.bits != 8 && m.bits != 16 && m.bits != 24 && m.bits != 32) return false;
    mode = m;
    return true;
}

void format_mode(const Mode& mode, char* out, size_t size)
{
    if (size) std::snprintf(out, size, "%dx%dx%d@%d", mode.width, mode.height, mode.bits, mode.hz);
}

std::string config_dir()
{
    if (const char* dir = std::getenv("W32_CONFIG_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/w32layer";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/w32layer";
    return {};
}

bool read_stored_mode(const std::string& dir, Mode& mode)
{
    if (dir.empty()) return false;
    const int fd = open((dir + "/" + kStoredName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[64];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return false;
    text[got] = '\0';
    text[std::strcspn(text, "\r\n")] = '\0';
    return parse_mode(text, mode);
}

bool write_stored_mode(const std::string& dir, const Mode& mode)
{
    if (dir.empty() || !make_dirs(dir)) return false;
    char line[64];
    format_mode(mode, line, sizeof line - 1);
    std::strcat(line, "\n");
    // Written aside and renamed over, so a reader never sees half a line.
    const std::string path = dir + "/" + kStoredName;
    const std::string temp = path + ".new." + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const size_t length = std::strlen(line);
    const bool written = write(fd, line, length) == ssize_t(length);
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

Mode choose_mode(const char* display_text, const std::string& dir)
{
    Mode m;
    if (display_text && *display_text) {
        if (parse_mode(display_text, m)) return m;
        std::fprintf(stderr, "w32: W32_DISPLAY=%.40s is not WIDTHxHEIGHTxBITS[@HZ]; ignored\n", display_text);
    }
    if (usable_stored_mode(dir, m)) return m;
    return Mode{};
}

namespace {

// What this process stored last; the stored setting it returns to is this
// one from then on.
struct StoredHere {
    bool known = false;
    Mode mode;
};
StoredHere& stored_here()
{
    static StoredHere here;
    return here;
}

}  // namespace

bool stored_mode(Mode& mode) { return read_stored_mode(config_dir(), mode); }

bool store_mode(const Mode& mode)
{
    if (!write_stored_mode(config_dir(), mode)) return false;
    stored_here() = StoredHere{true, mode};
    return true;
}

bool check_display_text(const char* text, std::string& error)
{
    if (!text || !*text) return true;
    Mode m;
    if (!parse_mode(text, m)) {
        error = "is not WIDTHxHEIGHTxBITS[@HZ] (bits 8, 16, 24 or 32)";
        return false;
    }
    if (!large_enough(m)) {
        error = "is smaller than 640 x 480, the smallest setting offered";
        return false;
    }
    return true;
}

Mode return_mode(const char* display_at_start, const char* made_at_start, const std::string& dir)
{
    if (stored_here().known) return stored_here().mode;
    Mode m;
    // A setting given at start stands for the one the process returns to,
    // as the stored one does on a display whose setting nobody changed for
    // the moment. One a parent made and handed on is not given: to its
    // children the stored setting is the stored one.
    const bool given = display_at_start && *display_at_start &&
                       !(made_at_start && std::strcmp(display_at_start, made_at_start) == 0);
    if (given && parse_mode(display_at_start, m)) return m;
    if (usable_stored_mode(dir, m)) return m;
    return Mode{};
}

Mode return_mode()
{
    struct AtStart {
        std::string display, made;
        bool has_made;
    };
    static const AtStart at_start = [] {
        const char* display = std::getenv("W32_DISPLAY");
        const char* made = std::getenv(kMadeVariable);
        return AtStart{display ? display : "", made ? made : "", made != nullptr};
    }();
    return return_mode(at_start.display.c_str(), at_start.has_made ? at_start.made.c_str() : nullptr, config_dir());
}

void hand_on(const Mode& mode)
{
    char text[64];
    format_mode(mode, text, sizeof text);
    setenv("W32_DISPLAY", text, 1);
    setenv(kMadeVariable, text, 1);
}

void refuse_unusable_settings(bool any_size)
{
    if (const char* text = std::getenv("W32_DISPLAY"); text && *text) {
        std::string error;
        Mode m;
        if (any_size ? !parse_mode(text, m) : !check_display_text(text, error)) {
            if (error.empty()) error = "is not WIDTHxHEIGHTxBITS[@HZ] (bits 8, 16, 24 or 32)";
            std::string shown;
            for (const char* p = text; *p && shown.size() < 40; ++p) shown += (*p >= 0x20 && *p < 0x7F) ? *p : '?';
            std::fprintf(stderr, "w32: W32_DISPLAY=%s refused: it %s\n", shown.c_str(), error.c_str());
            std::exit(2);
        }
    }
    (void)offered_modes();  // refuses a bad W32_MODES the same way
    (void)return_mode();    // remembers W32_DISPLAY as given at start
}

}  // namespace w32::display
