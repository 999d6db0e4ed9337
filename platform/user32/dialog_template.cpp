// Dialog templates: a bounds-checked reader over the bytes and a writer for
// the templates the layer builds itself (message boxes).
#include "user32/dialog_template.h"

#include <cstring>

namespace w32::user {
namespace {

// Windows-1252 characters 0x80 to 0x9F and the UTF-16 code each stands for,
// so texts the resource compiler widened from the script come back as the
// same bytes.
constexpr uint16_t cp1252_high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the control codes of the same value, as on Windows, so
// that every byte of a program's text comes back as it was.
char narrow(uint16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100))
        return char(unit);
    if (unit < 0xA0 && !cp1252_high[unit - 0x80])
        return char(unit);
    for (int i = 0; i < 32; ++i)
        if (cp1252_high[i] && cp1252_high[i] == unit)
            return char(0x80 + i);
    return '?';
}

uint16_t widen(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0 && cp1252_high[c - 0x80])
        return cp1252_high[c - 0x80];
    return c;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t at() const { return at_; }

    uint16_t word()
    {
        if (!need(2))
            return 0;
        uint16_t v = uint16_t(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    uint32_t dword()
    {
        uint32_t low = word();
        return low | (uint32_t(word()) << 16);
    }
    uint8_t byte()
    {
        if (!need(1))
            return 0;
        return data_[at_++];
    }
    short signed_word() { return short(word()); }

    // A zero-terminated UTF-16 text.
    std::string text()
    {
        std::string out;
        for (;;) {
            uint16_t unit = word();
            if (!ok_ || unit == 0)
                return out;
            out += narrow(unit);
        }
    }

    // 0x0000 (none), 0xFFFF and an ordinal, or a text.
    NameOrOrdinal name_or_ordinal()
    {
        NameOrOrdinal out;
        if (!need(2))
            return out;
        uint16_t first = uint16_t(data_[at_] | (data_[at_ + 1] << 8));
        if (first == 0xFFFF) {
            at_ += 2;
            out.is_ordinal = true;
            out.ordinal = word();
        } else {
            out.name = text();
        }
        return out;
    }

    void bytes(std::vector<uint8_t>& out, size_t count)
    {
        if (!need(count))
            return;
        out.assign(data_ + at_, data_ + at_ + count);
        at_ += count;
    }

    void align(size_t to)
    {
        size_t next = (at_ + to - 1) / to * to;
        // Padding after the last item may be cut off; only reading past it fails.
        at_ = next;
    }

private:
    bool need(size_t count)
    {
        if (!ok_ || at_ > size_ || size_ - at_ < count) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

class Writer {
public:
    void word(uint16_t v)
    {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
    }
    void dword(uint32_t v)
    {
        word(uint16_t(v));
        word(uint16_t(v >> 16));
    }
    void text(const std::string& s)
    {
        for (unsigned char c : s)
            word(widen(c));
        word(0);
    }
    void name_or_ordinal(const NameOrOrdinal& n)
    {
        if (n.is_ordinal) {
            word(0xFFFF);
            word(n.ordinal);
        } else {
            text(n.name);
        }
    }
    void align(size_t to)
    {
        while (bytes_.size() % to)
            bytes_.push_back(0);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

bool read_item(Reader& in, bool extended, DialogItem& item)
{
    in.align(4);
    if (extended) {
        item.help_id = in.dword();
        item.ex_style = in.dword();
        item.style = in.dword();
    } else {
        item.style = in.dword();
        item.ex_style = in.dword();
    }
    item.x = in.signed_word();
    item.y = in.signed_word();
    item.cx = in.signed_word();
    item.cy = in.signed_word();
    item.id = extended ? in.dword() : in.word();
    item.window_class = in.name_or_ordinal();
    item.title = in.name_or_ordinal();
    // The count of creation bytes that follow it.
    uint16_t extra = in.word();
    if (extra)
        in.bytes(item.creation_data, extra);
    return in.ok();
}

}  // namespace

const char* predefined_class_name(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    case 0x84: return "SCROLLBAR";
    case 0x85: return "COMBOBOX";
    default: return nullptr;
    }
}

bool parse_dialog_template(const void* data, size_t size, DialogTemplate& out)
{
    if (!data)
        return false;
    out = DialogTemplate{};
    Reader in(static_cast<const uint8_t*>(data), size);
    uint16_t version = in.word();
    uint16_t signature = in.word();
    WORD count = 0;
    if (in.ok() && version == 1 && signature == 0xFFFF) {
        out.extended = true;
        out.help_id = in.dword();
        out.ex_style = in.dword();
        out.style = in.dword();
    } else {
        Reader again(static_cast<const uint8_t*>(data), size);
        in = again;
        out.style = in.dword();
        out.ex_style = in.dword();
    }
    count = in.word();
    out.x = in.signed_word();
    out.y = in.signed_word();
    out.cx = in.signed_word();
    out.cy = in.signed_word();
    out.menu = in.name_or_ordinal();
    out.window_class = in.name_or_ordinal();
    out.title = in.text();
    if (out.style & DS_SETFONT) {
        out.has_font = true;
        out.point_size = in.word();
        if (out.extended) {
            out.weight = in.word();
            out.italic = in.byte();
            out.charset = in.byte();
        }
        out.font = in.text();
    }
    if (!in.ok())
        return false;
    // Each item takes at least its head and three empty arrays: a count the
    // bytes cannot hold is refused before anything is made for it.
    size_t smallest_item = out.extended ? 24 + 6 : 18 + 6;
    if (in.at() > size || (size - in.at()) / smallest_item < count)
        return false;
    out.items.resize(count);
    for (DialogItem& item : out.items)
        if (!read_item(in, out.extended, item))
            return false;
    return true;
}

void add_control(DialogTemplate& dialog, WORD class_ordinal, std::string title, DWORD style, short x, short y,
                 short cx, short cy, int id)
{
    DialogItem item;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = DWORD(WORD(id));
    item.window_class.is_ordinal = true;
    item.window_class.ordinal = class_ordinal;
    item.title.name = std::move(title);
    dialog.items.push_back(std::move(item));
}

std::vector<uint8_t> build_dialog_template(const DialogTemplate& dialog)
{
    Writer out;
    DWORD style = dialog.style & ~DWORD(DS_SETFONT);
    if (dialog.has_font)
        style |= DS_SETFONT;
    out.dword(style);
    out.dword(dialog.ex_style);
    out.word(WORD(dialog.items.size()));
    out.word(WORD(dialog.x));
    out.word(WORD(dialog.y));
    out.word(WORD(dialog.cx));
    out.word(WORD(dialog.cy));
    if (dialog.menu.empty())
        out.word(0);
    else
        out.name_or_ordinal(dialog.menu);
    if (dialog.window_class.empty())
        out.word(0);
    else
        out.name_or_ordinal(dialog.window_class);
    out.text(dialog.title);
    if (dialog.has_font) {
        out.word(dialog.point_size);
        out.text(dialog.font);
    }
    for (const DialogItem& item : dialog.items) {
        out.align(4);
        out.dword(item.style);
        out.dword(item.ex_style);
        out.word(WORD(item.x));
        out.word(WORD(item.y));
        out.word(WORD(item.cx));
        out.word(WORD(item.cy));
        out.word(WORD(item.id));
        out.name_or_ordinal(item.window_class);
        out.name_or_ordinal(item.title);
        out.word(WORD(item.creation_data.size()));
        for (uint8_t b : item.creation_data)
            out.bytes().push_back(b);
    }
    return std::move(out.bytes());
}

}  // namespace w32::user
