// Statements of the embedded resource script that name a file.
#include "user32/resource_script.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

namespace w32::user {
namespace {

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The next word (up to a blank or the end of the line).
std::string word(const char*& p)
{
    p = skip_blanks(p);
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
        ++p;
    return std::string(start, size_t(p - start));
}

bool name_matches(const std::string& token, const char* name)
{
    if (IS_INTRESOURCE(name)) {
        char number[16];
        std::snprintf(number, sizeof number, "%u", unsigned(reinterpret_cast<uintptr_t>(name)));
        return token == number;
    }
    std::string unquoted = token;
    if (unquoted.size() >= 2 && unquoted.front() == '"' && unquoted.back() == '"')
        unquoted = unquoted.substr(1, unquoted.size() - 2);
    return strcasecmp(unquoted.c_str(), name) == 0;
}

}  // namespace

const EmbeddedFile* find_resource_file(const char* name, const char* type)
{
    const EmbeddedResources* resources = program_resources();
    if (!resources || !resources->script || !name)
        return nullptr;
    for (const char* line = resources->script; *line;) {
        const char* end = std::strchr(line, '\n');
        const char* next = end ? end + 1 : line + std::strlen(line);
        const char* p = line;
        std::string first = word(p);
        if (!first.empty() && first[0] != '#' && first.rfind("//", 0) != 0 && name_matches(first, name)) {
            std::string kind = word(p);
            p = skip_blanks(p);
            if (strcasecmp(kind.c_str(), type) == 0 && *p == '"') {
                const char* close = std::strchr(p + 1, '"');
                if (close && (!end || close < end)) {
                    std::string file(p + 1, size_t(close - p - 1));
                    for (size_t i = 0; i < resources->file_count; ++i)
                        if (resources->files[i].name && file == resources->files[i].name)
                            return &resources->files[i];
                }
            }
        }
        line = next;
    }
    return nullptr;
}

}  // namespace w32::user
