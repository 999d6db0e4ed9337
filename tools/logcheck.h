// logtool's reading of a results log, apart from its command line so that
// tests and fuzz targets can call it.
#pragma once
#include <stddef.h>
#include <stdio.h>
#include <string>

namespace logtool {

struct Options {
    int rows = 1;
    bool footer = true;
    bool escape = false;
    bool nonzero = false;
};

// The file's bytes; false for anything that is not a readable regular file.
bool ReadBytes(const char* path, std::string& bytes);
// Offset in the stored bytes of the character at `offset` of the text a
// text stream reads (CR LF is one character there).
size_t StoredOffset(const std::string& bytes, size_t offset);
// Where the last entry's header block starts in the read text: the marker
// line, or the opening lines before it when they are there. npos: no entry.
size_t LastEntryStart(const std::string& text);

// Checks the last entry: the first fault goes to report and the result is 1,
// or a summary goes to summary and the result is 0 (nullptr: not printed).
int Check(const char* path, const Options& options, FILE* report = stderr, FILE* summary = stdout);

}  // namespace logtool
