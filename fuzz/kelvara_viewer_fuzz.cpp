// The results viewer over any log text: every entry read, the results
// table's and chooser's lines formed within their buffers.
// Seeds: fuzz/seeds/log
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int last : {1, 0}) {
        LastEntry = last;
        OpenLogText(text.c_str(), text.size());
        char line[512];
        int lines = ResultTableLineCount();
        for (int i = 0; i < lines; ++i) {
            FormatResultTableLine(i, line, sizeof line);
            if (strlen(line) >= sizeof line)
                __builtin_trap();
        }
        for (int n = 1; n <= EntryCount && n <= 60; ++n)
            if (const char* entry = EntryLineText(n))
                if (strlen(entry) >= EntryLineCapacity)
                    __builtin_trap();
    }
    return 0;
}
