// The kernel's DRM devices (from sysfs), their names from pci.ids, and the
// X server through Xlib and XRandR.
#include "vesa_linux.h"

#include <X11/Xlib.h>
#ifdef VESA_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace vesa {
namespace {

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool ReadHex(const std::string& path, unsigned& value)
{
    std::string text = ReadLine(path);
    if (text.empty())
        return false;
    char* end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || *end || v > 0xFFFFFF)
        return false;
    value = unsigned(v);
    return true;
}

std::string LinkName(const std::string& path)
{
    char target[1024];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return "";
    target[n] = '\0';
    const char* slash = strrchr(target, '/');
    return slash ? slash + 1 : target;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsCard(const std::string& name)
{
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0)
        return false;
    return name.find_first_not_of("0123456789", 4) == std::string::npos;
}

// Printable and short: names come from files that anyone may have written.
std::string Clean(const std::string& text, size_t limit = 60)
{
    std::string clean;
    for (char c : text) {
        if (clean.size() >= limit)
            break;
        clean += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return clean;
}

unsigned Hex4(const std::string& text, size_t at, bool& ok)
{
    if (text.size() < at + 4) {
        ok = false;
        return 0;
    }
    unsigned value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        char c = text[i];
        int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0) {
            ok = false;
            return 0;
        }
        value = value * 16 + unsigned(digit);
    }
    return value;
}

std::string NameAfter(const std::string& line, size_t at)
{
    size_t start = line.find_first_not_of(" \t", at);
    return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace

std::string SysRoot()
{
    const char* root = getenv("VESA_SYS_ROOT");
    return root && *root ? root : "/sys";
}

std::string PciIdsPath()
{
    if (const char* path = getenv("VESA_PCI_IDS"); path && *path)
        return path;
    for (const char* candidate : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids", "/usr/share/pci.ids"})
        if (access(candidate, R_OK) == 0)
            return candidate;
    return "";
}

// pci.ids: "vvvv  vendor", then "\tdddd  device", then
// "\t\tssss ssss  subsystem"; "#" starts a comment; from the first "C "
// line on come device classes, which are not vendors.
PciNames LookUpPci(const std::string& ids_path, unsigned vendor, unsigned device, unsigned sub_vendor,
                   unsigned sub_device)
{
    PciNames names;
    std::ifstream in(ids_path);
    bool in_vendor = false, in_device = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        bool ok = true;
        if (line[0] != '\t') {
            if (in_vendor || line.compare(0, 2, "C ") == 0)
                break;  // past our vendor's block, or into the classes
            if (Hex4(line, 0, ok) == vendor && ok && line.size() > 4 && (line[4] == ' ' || line[4] == '\t')) {
                in_vendor = true;
                names.vendor = NameAfter(line, 4);
            }
            continue;
        }
        if (!in_vendor)
            continue;
        if (line.size() > 1 && line[1] != '\t') {
            if (in_device)
                break;  // past our device's subsystems
            if (Hex4(line, 1, ok) == device && ok) {
                in_device = true;
                names.device = NameAfter(line, 5);
            }
            continue;
        }
        if (in_device && line.size() > 11) {
            unsigned sv = Hex4(line, 2, ok), sd = Hex4(line, 7, ok);
            if (ok && sv == sub_vendor && sd == sub_device)
                names.subsystem = NameAfter(line, 11);
        }
    }
    return names;
}

void DescribeDrmDevices(FILE* out, const std::string& root, const std::string& ids_path)
{
    fprintf(out, "Display devices (kernel DRM)\n");
    if (ids_path.empty())
        fprintf(out, "  (no pci.ids found: devices by number only)\n");
    const std::string drm = root + "/class/drm";
    const std::vector<std::string> entries = Entries(drm);
    int cards = 0;
    for (const std::string& card : entries) {
        if (!IsCard(card))
            continue;
        ++cards;
        const std::string device = drm + "/" + card + "/device";
        unsigned vendor = 0, id = 0, sub_vendor = 0, sub_device = 0;
        if (ReadHex(device + "/vendor", vendor) && ReadHex(device + "/device", id)) {
            const bool has_sub = ReadHex(device + "/subsystem_vendor", sub_vendor) &&
                                 ReadHex(device + "/subsystem_device", sub_device);
            PciNames names = ids_path.empty() ? PciNames{} : LookUpPci(ids_path, vendor, id, sub_vendor, sub_device);
            // Numbers stand in for what the ids database does not list.
            char model_id[16];
            snprintf(model_id, sizeof model_id, "device %04x", id);
            if (names.vendor.empty())
                fprintf(out, "  %s: PCI device %04x:%04x\n", Clean(card, 12).c_str(), vendor, id);
            else
                fprintf(out, "  %s: %s %s (%04x:%04x)\n", Clean(card, 12).c_str(), Clean(names.vendor, 36).c_str(),
                        names.device.empty() ? model_id : Clean(names.device, 44).c_str(), vendor, id);
            if (has_sub) {
                PciNames card_maker = ids_path.empty() ? PciNames{} : LookUpPci(ids_path, sub_vendor, 0x10000, 0, 0);
                std::string board = !names.subsystem.empty() ? Clean(names.subsystem, 44)
                                    : !card_maker.vendor.empty() ? Clean(card_maker.vendor, 44)
                                                                 : std::string("subsystem");
                fprintf(out, "    Board: %s (%04x:%04x)\n", board.c_str(), sub_vendor, sub_device);
            }
        } else {
            fprintf(out, "  %s: not a PCI device\n", Clean(card, 12).c_str());
        }
        std::string driver = LinkName(device + "/driver");
        std::string bus = LinkName(device);
        std::string boot = ReadLine(device + "/boot_vga");
        fprintf(out, "    Driver: %s%s%s%s\n", driver.empty() ? "none" : Clean(driver, 24).c_str(),
                bus.empty() ? "" : ", at ", Clean(bus, 24).c_str(), boot == "1" ? ", boot display" : "");
        for (const std::string& connector : entries) {
            if (connector.compare(0, card.size() + 1, card + "-") != 0)
                continue;
            const std::string folder = drm + "/" + connector;
            std::string status = ReadLine(folder + "/status");
            std::ifstream modes(folder + "/modes");
            std::string first, mode;
            int count = 0;
            while (std::getline(modes, mode))
                if (!mode.empty() && count++ == 0)
                    first = mode;
            std::string name = connector.substr(card.size() + 1);
            if (count)
                fprintf(out, "    Output %s: %s, %s first of %d modes\n", Clean(name, 20).c_str(),
                        status.empty() ? "unknown" : Clean(status, 16).c_str(), Clean(first, 16).c_str(), count);
            else
                fprintf(out, "    Output %s: %s\n", Clean(name, 20).c_str(),
                        status.empty() ? "unknown" : Clean(status, 16).c_str());
        }
    }
    if (!cards)
        fprintf(out, "  none found in %s\n", Clean(drm, 60).c_str());
}

void DescribeXServer(FILE* out)
{
    const char* name = getenv("DISPLAY");
    Display* x = (name && *name) ? XOpenDisplay(nullptr) : nullptr;
    if (!x) {
        if (name && *name)
            fprintf(out, "X server: none answers at %s\n", Clean(name, 40).c_str());
        else
            fprintf(out, "X server: none (DISPLAY not set)\n");
        return;
    }
    fprintf(out, "X server %s\n", Clean(DisplayString(x), 40).c_str());
    fprintf(out, "  Vendor: %s, release %d\n", Clean(ServerVendor(x), 50).c_str(), VendorRelease(x));
    fprintf(out, "  Protocol %d.%d, %d screen(s)\n", ProtocolVersion(x), ProtocolRevision(x), ScreenCount(x));
    for (int s = 0; s < ScreenCount(x); ++s) {
        fprintf(out, "  Screen %d: %d x %d pixels (%d x %d mm), depth %d\n", s, DisplayWidth(x, s),
                DisplayHeight(x, s), DisplayWidthMM(x, s), DisplayHeightMM(x, s), DefaultDepth(x, s));
        int count = 0;
        if (int* depths = XListDepths(x, s, &count)) {
            std::string line = "    Depths:";
            for (int i = 0; i < count; ++i)
                line += " " + std::to_string(depths[i]);
            fprintf(out, "%s\n", line.c_str());
            XFree(depths);
        }
#ifdef VESA_HAVE_XRANDR
        int event_base = 0, error_base = 0;
        if (!XRRQueryExtension(x, &event_base, &error_base))
            continue;
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(x, RootWindow(x, s));
        if (!res)
            continue;
        auto rate_of = [](const XRRModeInfo& m) {
            return m.hTotal && m.vTotal ? double(m.dotClock) / (double(m.hTotal) * double(m.vTotal)) : 0.0;
        };
        auto mode_of = [&](RRMode id) -> const XRRModeInfo* {
            for (int i = 0; i < res->nmode; ++i)
                if (res->modes[i].id == id)
                    return &res->modes[i];
            return nullptr;
        };
        for (int o = 0; o < res->noutput; ++o) {
            XRROutputInfo* info = XRRGetOutputInfo(x, res, res->outputs[o]);
            if (!info)
                continue;
            const char* state = info->connection == RR_Connected ? "connected"
                                : info->connection == RR_Disconnected ? "disconnected" : "unknown";
            std::string current = "off";
            if (info->crtc)
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, res, info->crtc)) {
                    if (const XRRModeInfo* m = mode_of(crtc->mode)) {
                        char text[64];
                        snprintf(text, sizeof text, "%u x %u at %.2f Hz", m->width, m->height, rate_of(*m));
                        current = text;
                    }
                    XRRFreeCrtcInfo(crtc);
                }
            fprintf(out, "    Output %s: %s, %s\n", Clean(std::string(info->name, size_t(info->nameLen)), 20).c_str(),
                    state, current.c_str());
            std::string line = "      Modes:";
            for (int i = 0; i < info->nmode; ++i) {
                const XRRModeInfo* m = mode_of(info->modes[i]);
                if (!m)
                    continue;
                char text[40];
                snprintf(text, sizeof text, " %ux%u@%.0f", m->width, m->height, rate_of(*m));
                if (line.size() + strlen(text) > 76) {
                    fprintf(out, "%s\n", line.c_str());
                    line = "       ";
                }
                line += text;
            }
            if (info->nmode)
                fprintf(out, "%s\n", line.c_str());
            XRRFreeOutputInfo(info);
        }
        XRRFreeScreenResources(res);
#endif
    }
    XCloseDisplay(x);
}

}  // namespace vesa
