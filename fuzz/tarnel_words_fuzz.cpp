// Tarnel's command-word scan over any tail: the words' effects stay within
// their ranges and nothing is read past the tail.
// Seeds: fuzz/seeds/words
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char* tail = static_cast<char*>(malloc(size + 1));
    memcpy(tail, data, size);
    tail[size] = '\0';
    ReadCommandWords(tail);
    free(tail);
    if (TestSeconds < 1 || TestSeconds > 900)
        __builtin_trap();
    return 0;
}
