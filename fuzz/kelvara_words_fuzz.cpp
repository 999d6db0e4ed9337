// Kelvara's command tail over any text: upper-cased and cut within its
// capacity, the commands line formed, the words found, nothing overrun.
// Seeds: fuzz/seeds/kelvara_words
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char* tail = static_cast<char*>(malloc(size + 1));
    memcpy(tail, data, size);
    tail[size] = '\0';
    SetCommandTail(tail);
    ScanCommandWords(CommandTail);
    free(tail);
    if (strlen(CommandTail) > CommandTailLength || strlen(CommandsLine) >= CommandsLineSize)
        __builtin_trap();
    return 0;
}
