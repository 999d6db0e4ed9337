// logtool's check over any file: it ends with a verdict, never hangs or grows
// without bound.
// Seeds: fuzz/seeds/log
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "logcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/logtool_fuzz_" + std::to_string(getpid()) + ".txt";
    static const struct Remove {
        ~Remove() { unlink(path.c_str()); }
    } remove_at_exit;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    logtool::Options options;
    for (int rows : {0, 1, 3}) {
        options.rows = rows;
        logtool::Check(path.c_str(), options, nullptr, nullptr);
    }
    return 0;
}
