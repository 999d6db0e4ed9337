// EnumDisplaySettingsA and ChangeDisplaySettingsA over the virtual display's
// mode list. A change is made by the display, stored with
// CDS_UPDATEREGISTRY, and handed to the processes started afterwards
// through W32_DISPLAY in this process's environment, which they inherit.
#include <windows.h>

#include "display/display.h"
#include "display/modes.h"
#include "display/settings.h"
#include "user32/window_manager.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

using w32::display::Mode;

bool names_the_display(LPCSTR device)
{
    return !device || !*device || strcasecmp(device, "\\\\.\\DISPLAY1") == 0;
}

void fill(DEVMODEA* record, const Mode& m)
{
    static const char name[] = "Virtual display";
    std::memset(record->dmDeviceName, 0, sizeof record->dmDeviceName);
    std::memcpy(record->dmDeviceName, name, sizeof name);
    record->dmSpecVersion = DM_SPECVERSION;
    record->dmDriverVersion = 0;
    record->dmSize = sizeof(DEVMODEA);
    record->dmDriverExtra = 0;
    record->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    record->dmBitsPerPel = DWORD(m.bits);
    record->dmPelsWidth = DWORD(m.width);
    record->dmPelsHeight = DWORD(m.height);
    record->dmDisplayFlags = 0;
    record->dmDisplayFrequency = DWORD(m.hz);
}

// The setting a record asks for: fields it does not give stay as they are;
// a rate not given asks for the default one.
Mode requested(const DEVMODEA& record)
{
    Mode m = w32::display::mode();
    const auto value = [](DWORD v) { return v > 0x7FFFFFFF ? -1 : int(v); };
    if (record.dmFields & DM_PELSWIDTH) m.width = value(record.dmPelsWidth);
    if (record.dmFields & DM_PELSHEIGHT) m.height = value(record.dmPelsHeight);
    if (record.dmFields & DM_BITSPERPEL) m.bits = value(record.dmBitsPerPel);
    m.hz = (record.dmFields & DM_DISPLAYFREQUENCY) ? value(record.dmDisplayFrequency) : 0;
    return m;
}

void set_children_geometry(w32::user::Window* window)
{
    w32::user::update_dc_geometry(window);
    for (w32::user::Window* child : window->children)
        set_children_geometry(child);
}

// After the screen changed size and format: windows stay where they are,
// everything is drawn again, and the top-level windows are told.
void after_change(const Mode& m)
{
    using namespace w32::user;
    draw_desktop(RECT{0, 0, m.width, m.height});
    std::vector<HWND> tops;
    for (Window* window : top_level_windows())
        tops.push_back(window->handle);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (Window* window = find(*it)) {
            set_children_geometry(window);
            if (window->visible) paint_now(window);
        }
    for (HWND handle : tops)
        if (find(handle)) SendMessageA(handle, WM_DISPLAYCHANGE, WPARAM(m.bits), MAKELPARAM(m.width, m.height));
}

LONG make(const Mode& m)
{
    if (w32::display::same_mode(m, w32::display::mode())) {
        w32::display::hand_on(m);
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!w32::display::set_mode(m)) return DISP_CHANGE_FAILED;
    w32::display::hand_on(m);
    after_change(m);
    return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD number, DEVMODEA* record)
{
    if (!record || !names_the_display(device)) return FALSE;
    if (number == ENUM_CURRENT_SETTINGS) {
        fill(record, w32::display::mode());
        return TRUE;
    }
    if (number == ENUM_REGISTRY_SETTINGS) {
        fill(record, w32::display::return_mode());
        return TRUE;
    }
    const auto& modes = w32::display::offered_modes();
    if (number >= modes.size()) return FALSE;
    fill(record, modes[number].mode);
    return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* record, DWORD flags)
{
    constexpr DWORD known = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_SET_PRIMARY |
                            CDS_NORESET | CDS_RESET;
    if (flags & ~known) return DISP_CHANGE_BADFLAGS;
    if ((flags & CDS_NORESET) && !(flags & CDS_UPDATEREGISTRY)) return DISP_CHANGE_BADFLAGS;
    // Read before anything is handed on: the setting this process started in.
    static const Mode started_in = w32::display::mode();
    const Mode back = w32::display::return_mode();

    if (!record) {
        // Back to the stored setting, which is offered whether or not the
        // list names it; a mark the list gives it holds here as for a record.
        using w32::display::ModeMark;
        if (const auto* named = w32::display::find_offered(w32::display::offered_modes(), back)) {
            if (named->mark == ModeMark::fail) return DISP_CHANGE_FAILED;
            if (named->mark == ModeMark::restart) return DISP_CHANGE_RESTART;
        }
        if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
        LONG result = make(back);
        if (result == DISP_CHANGE_SUCCESSFUL && (flags & CDS_UPDATEREGISTRY) && !w32::display::store_mode(back))
            result = DISP_CHANGE_NOTUPDATED;
        return result;
    }

    Mode wanted = requested(*record);
    const w32::display::OfferedMode* offered = w32::display::find_offered(w32::display::offered_modes(), wanted);
    // The setting the process started in, and the stored one, can always be
    // made again, as a real display always offers the mode it is in: a
    // program restoring its start-up setting must not fail because a
    // shorter list left it out.
    w32::display::OfferedMode again;
    if (!offered) {
        for (const Mode& known : {started_in, back})
            if (known.width == wanted.width && known.height == wanted.height && known.bits == wanted.bits &&
                (wanted.hz <= 1 || known.hz == wanted.hz)) {
                again.mode = known;
                offered = &again;
                break;
            }
    }
    if (!offered) return DISP_CHANGE_BADMODE;
    wanted = offered->mode;
    if (offered->mark == w32::display::ModeMark::fail) return DISP_CHANGE_FAILED;
    if (offered->mark == w32::display::ModeMark::restart) {
        // Takes effect only after a restart: stored when asked, not made.
        if ((flags & CDS_UPDATEREGISTRY) && !(flags & CDS_TEST) && !w32::display::store_mode(wanted))
            return DISP_CHANGE_NOTUPDATED;
        return DISP_CHANGE_RESTART;
    }
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    if (!(flags & CDS_NORESET)) {
        if (const LONG made = make(wanted); made != DISP_CHANGE_SUCCESSFUL) return made;
    }
    if ((flags & CDS_UPDATEREGISTRY) && !w32::display::store_mode(wanted)) return DISP_CHANGE_NOTUPDATED;
    return DISP_CHANGE_SUCCESSFUL;
}
