// The dialog template reader over any bytes, both forms: what it accepts
// holds no more items, texts and creation bytes than the bytes can carry,
// reads back the same once written again, and makes a dialog whose
// controls are all the template's and all go with it.
// Seeds: fuzz/seeds/dialog
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <set>
#include <vector>

#include <windows.h>

#include "user32/dialog_manager.h"
#include "user32/dialog_template.h"
#include "user32/window_manager.h"

namespace {

using w32::user::DialogItem;
using w32::user::DialogTemplate;
using w32::user::NameOrOrdinal;

// Every text is stored as UTF-16 with its terminator.
size_t text_bytes(const std::string& text)
{
    return (text.size() + 1) * 2;
}

size_t name_bytes(const NameOrOrdinal& n)
{
    return n.is_ordinal ? 4 : text_bytes(n.name);
}

bool same_name(const NameOrOrdinal& a, const NameOrOrdinal& b)
{
    return a.is_ordinal == b.is_ordinal && (a.is_ordinal ? a.ordinal == b.ordinal : a.name == b.name);
}

// The writer keeps the plain form's fields: no help ids, weights or
// charsets, 16-bit item ids.
void same_in_plain_form(const DialogTemplate& a, const DialogTemplate& b)
{
    if (b.extended || a.style != b.style || a.ex_style != b.ex_style || a.x != b.x || a.y != b.y || a.cx != b.cx ||
        a.cy != b.cy || !same_name(a.menu, b.menu) || !same_name(a.window_class, b.window_class) ||
        a.title != b.title || a.has_font != b.has_font || a.point_size != b.point_size || a.font != b.font ||
        a.items.size() != b.items.size())
        __builtin_trap();
    for (size_t i = 0; i < a.items.size(); ++i) {
        const DialogItem& p = a.items[i];
        const DialogItem& q = b.items[i];
        if (p.style != q.style || p.ex_style != q.ex_style || p.x != q.x || p.y != q.y || p.cx != q.cx ||
            p.cy != q.cy || WORD(p.id) != q.id || !same_name(p.window_class, q.window_class) ||
            !same_name(p.title, q.title) || p.creation_data != q.creation_data)
            __builtin_trap();
    }
}

INT_PTR CALLBACK quiet_proc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

void pump()
{
    MSG msg;
    for (int i = 0; i < 200 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The dialog made from the template: its controls carry the items' ids and
// every window of it is gone once it is destroyed.
void make_dialog(const unsigned char* bytes, size_t size, const DialogTemplate& dialog)
{
    if (dialog.items.size() > 24)
        return;  // made one by one like the rest; many only slow the run
    HWND handle = w32::user::create_dialog(nullptr, bytes, size, nullptr, quiet_proc, 0, false);
    std::vector<HWND> made;
    if (w32::user::Window* window = w32::user::find(handle)) {
        std::set<DWORD> ids;
        for (const DialogItem& item : dialog.items)
            ids.insert(dialog.extended ? item.id : WORD(item.id));
        for (w32::user::Window* child : window->children) {
            made.push_back(child->handle);
            if (!ids.count(DWORD(reinterpret_cast<intptr_t>(child->id))))
                __builtin_trap();
        }
        if (made.size() > dialog.items.size())
            __builtin_trap();
        pump();
        if (IsWindow(handle))
            DestroyWindow(handle);
    }
    pump();
    if (IsWindow(handle))
        __builtin_trap();
    for (HWND control : made)
        if (IsWindow(control))
            __builtin_trap();
    // Windows the controls or the dialog class made on their own go too.
    for (w32::user::Window* left : std::vector<w32::user::Window*>(w32::user::top_level_windows()))
        DestroyWindow(left->handle);
    pump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("W32_PRESENTER", "headless", 1);
    setenv("W32_DISPLAY", "640x480x8", 1);
    unsetenv("W32_INPUT");
    unsetenv("W32_SNAPSHOT_DIR");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that reading one byte past the template is caught.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    if (size)
        memcpy(copy.get(), data, size);
    DialogTemplate dialog;
    if (!w32::user::parse_dialog_template(copy.get(), size, dialog))
        return 0;

    // What was read lies within the bytes given.
    size_t head = dialog.extended ? 26 : 18;
    size_t used = head + name_bytes(dialog.menu) + name_bytes(dialog.window_class) + text_bytes(dialog.title);
    if (dialog.has_font)
        used += (dialog.extended ? 6 : 2) + text_bytes(dialog.font);
    for (const DialogItem& item : dialog.items)
        used += (dialog.extended ? 24 : 18) + name_bytes(item.window_class) + name_bytes(item.title) + 2 +
                item.creation_data.size();
    if (used > size)
        __builtin_trap();
    if (dialog.has_font != ((dialog.style & DS_SETFONT) != 0))
        __builtin_trap();
    for (const DialogItem& item : dialog.items)
        if (item.window_class.is_ordinal)
            w32::user::predefined_class_name(item.window_class.ordinal);

    // Written again in the plain form, it reads back the same; but a plain
    // template whose style starts with the words 1 and 0xFFFF reads as the
    // extended form's head (as on Windows), so that style has no plain form.
    if (dialog.style != 0xFFFF0001u) {
        std::vector<uint8_t> written = w32::user::build_dialog_template(dialog);
        std::unique_ptr<unsigned char[]> again(new unsigned char[written.size()]);
        memcpy(again.get(), written.data(), written.size());
        DialogTemplate reread;
        if (!w32::user::parse_dialog_template(again.get(), written.size(), reread))
            __builtin_trap();
        same_in_plain_form(dialog, reread);
    }

    make_dialog(copy.get(), size, dialog);
    return 0;
}
