// The results-log reader over any text: counting, finding and reading
// entries, and the chooser's line for each, never read or write out of bounds.
// Seeds: fuzz/seeds/log
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "resultlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    TextPieces pieces;
    StartPieces(&pieces, text.c_str(), text.size());
    char piece[PieceCapacity];
    while (NextPiece(&pieces, piece, PieceCapacity)) {
        IsMarkerLine(piece);
        if (IsResultRow(piece)) {
            ResultRow row;
            ReadResultRow(piece, &row);
        }
    }
    int count = CountLogEntries(text.c_str(), text.size());
    for (int n = count > 3 ? count - 2 : 0; n <= count + 1; ++n) {
        FindLogEntry(text.c_str(), text.size(), n);
        LogEntry entry;
        ReadLogEntry(text.c_str(), text.size(), n, &entry);
        char line[EntryLineCapacity];
        FormatEntryLine(line, sizeof line, &entry);
        if (strlen(line) >= sizeof line)
            __builtin_trap();
    }
    return 0;
}
