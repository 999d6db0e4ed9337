// logtool table: Kelvara's own reading and line layout of the results table,
// so what the terminal shows is what the program's list box shows.
#include "logtable.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "controller.h"
#include "logcheck.h"
#include "resultlog.h"
#include "viewer.h"

namespace logtool {

constexpr size_t TabStop = 10;

void ExpandTabs(const char* line, char* out, size_t capacity)
{
    // The list box's stops are as wide as eight average characters of its
    // proportional font, where a figure's nine characters fit; a terminal's
    // cells are wider for digits and spaces, so its stops are ten apart.
    if (capacity == 0)
        return;
    size_t used = 0;
    for (const char* c = line; *c && used + 1 < capacity; ++c) {
        if (*c == '\t') {
            do
                out[used++] = ' ';
            while (used % TabStop && used + 1 < capacity);
        } else {
            out[used++] = *c;
        }
    }
    while (used > 0 && out[used - 1] == ' ')
        --used;
    out[used] = 0;
}

int Table(const char* path, long long since, FILE* out, FILE* report)
{
    std::string bytes;
    size_t length = 0;
    char* text = LoadLogText(path, &length);
    if (!text || !ReadBytes(path, bytes)) {
        free(text);
        fprintf(report, "logtool: %s: cannot be read\n", path);
        return 1;
    }
    std::string read(text, length);
    size_t start = LastEntryStart(read);
    if (start == std::string::npos) {
        free(text);
        fprintf(report, "logtool: %s: no log entry\n", path);
        return 1;
    }
    if (since >= 0 && (long long)StoredOffset(bytes, start) < since) {
        free(text);
        fprintf(report, "logtool: %s: no new log entry (the run was cancelled or ran no setting)\n", path);
        return 1;
    }
    FillColumnTexts();
    LastEntry = 1;  // the table of the last entry, as Display Results, Last Results shows it
    OpenLogText(text, length);
    free(text);
    char line[TableLineSize];
    char shown[TableLineSize * 8];
    int count = ResultTableLineCount();
    for (int i = 0; i < count; ++i) {
        FormatResultTableLine(i, line, sizeof line);
        ExpandTabs(line, shown, sizeof shown);
        fprintf(out, "%s\n", shown);
    }
    return 0;
}

}  // namespace logtool
