// logtool: the last entry of a results log.
//   logtool last FILE     prints the entry as the file stores it
//   logtool table FILE [--since BYTES]
//                         prints it as Kelvara's results table lists it; with
//                         --since, only an entry past the first BYTES bytes
//   logtool check FILE [--rows N] [--footer|--no-footer] [--escape] [--nonzero]
//                         checks it line by line against the layout the
//                         programs write; exits 1 with a message at the first
//                         fault, 2 on a usage error.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "logcheck.h"
#include "logtable.h"
#include "resultlog.h"

namespace {

using namespace logtool;

int Last(const char* path)
{
    std::string bytes;
    size_t length = 0;
    char* loaded = LoadLogText(path, &length);
    if (!loaded || !ReadBytes(path, bytes)) {
        free(loaded);
        fprintf(stderr, "logtool: %s: cannot be read\n", path);
        return 1;
    }
    std::string text(loaded, length);
    free(loaded);
    size_t start = LastEntryStart(text);
    if (start == std::string::npos) {
        fprintf(stderr, "logtool: %s: no log entry\n", path);
        return 1;
    }
    size_t stored = StoredOffset(bytes, start);
    fwrite(bytes.data() + stored, 1, bytes.size() - stored, stdout);
    return 0;
}

int Usage()
{
    fprintf(stderr,
            "usage: logtool last FILE\n"
            "       logtool table FILE [--since BYTES]\n"
            "       logtool check FILE [--rows N] [--footer|--no-footer] [--escape] [--nonzero]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    std::string command = argv[1];
    if (command == "last" && argc == 3)
        return Last(argv[2]);
    if (command == "table" && (argc == 3 || (argc == 5 && std::string(argv[3]) == "--since"))) {
        long long since = -1;
        if (argc == 5) {
            char* end = nullptr;
            since = strtoll(argv[4], &end, 10);
            if (end == argv[4] || *end || since < 0)
                return Usage();
        }
        return Table(argv[2], since);
    }
    if (command != "check")
        return Usage();
    Options options;
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--rows" && i + 1 < argc) {
            char* end = nullptr;
            long rows = strtol(argv[++i], &end, 10);
            if (*end || rows < 0 || rows > 1000)
                return Usage();
            options.rows = (int)rows;
        } else if (option == "--footer") {
            options.footer = true;
        } else if (option == "--no-footer") {
            options.footer = false;
        } else if (option == "--escape") {
            options.escape = true;
        } else if (option == "--nonzero") {
            options.nonzero = true;
        } else {
            return Usage();
        }
    }
    return Check(argv[2], options);
}
