// The adapter report's copier over any whatvesa.txt: pieces of at most 79
// characters, each written as one log line.
// Seeds: fuzz/seeds/whatvesa
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char* written = nullptr;
    static size_t written_size = 0;
    FILE* log = open_memstream(&written, &written_size);
    if (!log)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    CopyAdapterPieces(log, text.c_str(), text.size());
    fclose(log);
    // Every line: a blank, at most 79 characters, CR LF.
    size_t start = 0;
    for (size_t i = 0; i < written_size; ++i) {
        if (written[i] != '\n')
            continue;
        size_t length = i - start;
        if (length < 2 || written[start] != ' ' || written[i - 1] != '\r' || length - 2 > 79)
            __builtin_trap();
        start = i + 1;
    }
    if (start != written_size)
        __builtin_trap();
    free(written);
    written = nullptr;
    return 0;
}
