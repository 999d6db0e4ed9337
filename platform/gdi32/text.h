// The system font's metrics, for the layer's own layout (dialog units,
// captions, menus) as well as GetTextMetricsA.
#pragma once

namespace w32::gdi {

struct FontMetrics {
    bool loaded = false;  // false: no font was found; text draws nothing
    int height = 16, ascent = 13, descent = 3, internal_leading = 3;
    int ave_char_width = 7, max_char_width = 14;
};

const FontMetrics& system_font_metrics();

// Width in pixels of count characters of text in the system font.
int text_width(const char* text, int count);

}  // namespace w32::gdi
