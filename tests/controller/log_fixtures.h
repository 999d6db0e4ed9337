// Small logs and folders for the viewer's and the adapter report's tests:
// entries written with the log's own writers, as Tarnel writes them.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "resultlog.h"
#include "support/program_run.h"
#include "viewer.h"

namespace fixtures {

using support::TempFolder;

inline std::string ReadBytes(const std::string& path, bool* exists = nullptr)
{
    return support::ReadFileBytes(path, exists);
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    support::WriteFileBytes(path, bytes);
}

// Appends to a log the way Tarnel's runs do.
class LogWriter {
public:
    explicit LogWriter(const std::string& path) : log_(fopen(path.c_str(), "a+")) {}
    ~LogWriter() { fclose(log_); }
    FILE* File() { return log_; }
    void Header(const char* stamp = "1/5/2026 9:4:0 \n") { WriteHeaderBlock(log_, stamp); }
    void Row(int width, int height, int bits, double first = 100.25)
    {
        const double figures[8] = {first, 3.141, 250.5, 1.234, 40.75, 90.0, 12.5, 3.25};
        WriteResultLine(log_, width, height, bits, figures);
    }
    void Footer(const char* os = " Windows XP 5.1 Build 2600 Service Pack 2",
                const char* cpu = " CPU GenuineIntel Family 6 Model 8, 1000 MHz",
                const char* memory = " Memory 512 MB, 300 MB free", const char* stamp = "1/5/2026 9:5:7 \n")
    {
        WriteFooterLines(log_, os, cpu, memory, 1, stamp);
    }
    void Text(const char* text) { WriteLogText(log_, text); }
    // A complete entry of one run.
    void Entry(const char* stamp = "1/5/2026 9:5:7 \n")
    {
        Header();
        Row(640, 480, 8);
        Footer(" Windows XP 5.1 Build 2600 Service Pack 2", " CPU GenuineIntel Family 6 Model 8, 1000 MHz",
               " Memory 512 MB, 300 MB free", stamp);
    }

private:
    FILE* log_;
};

// The results table as the viewer formats it, a line each.
inline std::vector<std::string> TableLines()
{
    std::vector<std::string> lines;
    char line[TableLineSize];
    for (int i = 0; i < ResultTableLineCount(); ++i) {
        FormatResultTableLine(i, line, sizeof line);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace fixtures
