// Dialog templates in their binary form (DLGTEMPLATE and DLGTEMPLATEEX, as
// resource compilers store them and as programs build them in memory):
// read into plain values, and written back for templates the layer makes.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace w32::user {

// A name or a number, as templates give menus, classes and titles.
struct NameOrOrdinal {
    bool is_ordinal = false;
    WORD ordinal = 0;
    std::string name;  // UTF-16 text brought to the programs' 8-bit characters
    bool empty() const { return !is_ordinal && name.empty(); }
};

struct DialogItem {
    DWORD help_id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal window_class;  // ordinal 0x80 BUTTON ... 0x85 COMBOBOX
    NameOrOrdinal title;
    std::vector<uint8_t> creation_data;
};

struct DialogTemplate {
    bool extended = false;
    DWORD help_id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal window_class;
    std::string title;
    bool has_font = false;
    WORD point_size = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string font;
    std::vector<DialogItem> items;
};

// Reads a template of at most size bytes. False, with out left unspecified,
// when it is cut short or malformed (an unterminated text, items past the
// end); nothing is read beyond size.
bool parse_dialog_template(const void* data, size_t size, DialogTemplate& out);

// The name of a predefined control class for its template ordinal, or
// nullptr when the ordinal names none.
const char* predefined_class_name(WORD ordinal);

// Adds a visible child control of a predefined class, named by its template
// ordinal (0x80 BUTTON ... 0x85 COMBOBOX), to a template made in memory.
void add_control(DialogTemplate& dialog, WORD class_ordinal, std::string title, DWORD style, short x, short y,
                 short cx, short cy, int id);

// A DLGTEMPLATE (never the extended form) holding these values, DWORD
// aligned items; what parse_dialog_template reads back unchanged (texts in
// 8-bit characters, item ids in 16 bits).
std::vector<uint8_t> build_dialog_template(const DialogTemplate& dialog);

}  // namespace w32::user
