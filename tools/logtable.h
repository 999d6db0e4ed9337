// logtool's table: the last entry of a results log as Kelvara's results
// table lists it, for a terminal.
#pragma once
#include <stddef.h>
#include <stdio.h>

namespace logtool {

// Prints the table's lines for the last entry of path to out, tabs expanded
// to stops 10 columns apart and trailing blanks dropped. With since (the file's
// size before a run) the entry must begin at or past that byte, or there is
// no new entry. Returns 0, or 1 after a message on report.
int Table(const char* path, long long since = -1, FILE* out = stdout, FILE* report = stderr);

// One table line as a terminal shows it (tab stops every 10 columns).
void ExpandTabs(const char* line, char* out, size_t capacity);

}  // namespace logtool
