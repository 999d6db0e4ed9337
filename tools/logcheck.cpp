// logtool's reading of a results log: the last entry, checked line by line
// against the layout the programs write.
#include "logcheck.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "resultlog.h"

namespace logtool {

// False for anything that is not a readable regular file (a folder opens
// on Linux but reads nothing).
bool ReadBytes(const char* path, std::string& bytes)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// Offset in the stored bytes of the character at `offset` of the text a
// text stream reads (CR LF is one character there).
size_t StoredOffset(const std::string& bytes, size_t offset)
{
    size_t at = 0;
    for (size_t read = 0; at < bytes.size() && read < offset; ++read)
        at += bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    return at;
}

// Where the last entry's header block starts in the read text: the marker
// line, or the opening lines before it when they are there. npos: no entry.
size_t LastEntryStart(const std::string& text)
{
    int count = CountLogEntries(text.data(), text.size());
    if (count == 0)
        return std::string::npos;
    size_t marker = FindLogEntry(text.data(), text.size(), count);
    size_t opening = strlen(HeaderStars);
    if (marker >= opening && text.compare(marker - opening, opening, HeaderStars) == 0)
        return marker - opening;
    return marker;
}

namespace {


struct CheckFault {
    std::string text;
};




struct Checker {
    const char* path;
    std::vector<std::string> lines;
    size_t next = 0;
    int firstLine = 1;  // file line number of lines[0]

    // Ends the check: Check() reports the first fault and returns 1.
    [[noreturn]] void Fault(const std::string& message, size_t index) const
    {
        std::string text = "logtool: " + std::string(path) + ": line " + std::to_string(firstLine + (int)index) + ": " +
                           message + "\n";
        if (index < lines.size())
            text += "  found: \"" + lines[index] + "\"\n";
        throw CheckFault{text};
    }
    bool AtEnd() const { return next >= lines.size(); }
    const std::string& Peek() const
    {
        static const std::string none;
        return AtEnd() ? none : lines[next];
    }
    const std::string& Take(const char* what)
    {
        if (AtEnd())
            Fault(std::string("the entry ends where ") + what + " should be", next);
        return lines[next++];
    }
    void Expect(const std::string& line, const char* what)
    {
        if (Take(what) != line)
            Fault(std::string("expected ") + what + ": \"" + line + "\"", next - 1);
    }
};

bool IsNumber(const std::string& text, size_t& at, bool allowLeadingZero = false)
{
    size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    if (at == start)
        return false;
    return allowLeadingZero || at - start == 1 || text[start] != '0';
}

bool Literal(const std::string& text, size_t& at, const char* literal)
{
    size_t n = strlen(literal);
    if (text.compare(at, n, literal) != 0)
        return false;
    at += n;
    return true;
}

// "d/m/y h:m:s " with no leading zeros, ending the text.
bool IsTimeStamp(const std::string& text, size_t at)
{
    const char* separators[] = {"/", "/", " ", ":", ":", " "};
    for (const char* separator : separators)
        if (!IsNumber(text, at) || !Literal(text, at, separator))
            return false;
    return at == text.size();
}

bool IsHex8(const std::string& text, size_t& at)
{
    for (int i = 0; i < 8; ++i, ++at)
        if (at >= text.size() || !((text[at] >= '0' && text[at] <= '9') || (text[at] >= 'A' && text[at] <= 'F')))
            return false;
    return true;
}

// A line that starts as a result line does: blanks, then a number within the
// first five columns.
// The eleven numbers of a result line separated by blanks, whatever their
// widths; false when the line holds anything else.
static bool ReadRowByBlanks(const std::string& row, ResultRow& fields)
{
    int used = 0;
    int n = sscanf(row.c_str(), "%d %d %d %lf %lf %lf %lf %lf %lf %lf %lf%n", &fields.width, &fields.height,
                   &fields.bits, &fields.figures[0], &fields.figures[1], &fields.figures[2], &fields.figures[3],
                   &fields.figures[4], &fields.figures[5], &fields.figures[6], &fields.figures[7], &used);
    return n == 11 && (size_t)used == row.size();
}

bool LooksLikeRow(const std::string& line)
{
    size_t i = 0;
    while (i < line.size() && i < 5 && line[i] == ' ')
        ++i;
    return i < 5 && i < line.size() && (line[i] == '-' || (line[i] >= '0' && line[i] <= '9'));
}

bool IsOsLine(const std::string& line)
{
    size_t at = 0;
    bool windows = false;
    if (Literal(line, at, " OS?")) {
    } else {
        for (const char* name : {"  Windows 3.1", "  Windows 95", "  Windows 98", "  Windows NT"})
            if (Literal(line, at, name)) {
                windows = true;
                break;
            }
        if (!windows)
            return false;
    }
    if (!Literal(line, at, " Version ") || !IsNumber(line, at, true) || !Literal(line, at, ".") ||
        !IsNumber(line, at, true) || !Literal(line, at, ", "))
        return false;
    if (Literal(line, at, "build ")) {
        if (!windows || !IsNumber(line, at) || !Literal(line, at, ","))
            return false;
    }
    return Literal(line, at, " ");
}

bool IsCpuLine(const std::string& line)
{
    if (line == "  CPU Type 80386" || line == "  CPU Type 80486")
        return true;
    size_t at = 0;
    if (!Literal(line, at, "  CPU "))
        return false;
    size_t codes = line.find(", Features Code ", at);
    if (codes == std::string::npos || codes - at > 12)
        return false;
    at = codes;
    return Literal(line, at, ", Features Code ") && IsHex8(line, at) &&
           Literal(line, at, ", Model Code ") && IsHex8(line, at) && Literal(line, at, ", ") &&
           IsNumber(line, at) && Literal(line, at, " MHz") && at == line.size();
}

bool IsMemoryLine(const std::string& line)
{
    size_t at = 0;
    return Literal(line, at, "  Memory ") && IsNumber(line, at) && Literal(line, at, " KB, Free ") &&
           IsNumber(line, at) && Literal(line, at, " KB") && at == line.size();
}

int CheckEntry(const char* path, const Options& options, FILE* summary)
{
    std::string bytes;
    if (!ReadBytes(path, bytes))
        throw CheckFault{"logtool: " + std::string(path) + ": cannot be read\n"};
    size_t length = 0;
    char* loaded = LoadLogText(path, &length);
    std::string text(loaded ? loaded : "", loaded ? length : 0);
    free(loaded);

    Checker c;
    c.path = path;
    size_t start = LastEntryStart(text);
    if (start == std::string::npos)
        c.Fault("no log entry (no marker line)", 0);
    for (size_t i = 0; i < start; ++i)
        c.firstLine += text[i] == '\n';

    // On disk: every line end is CR LF, and the entry ends with one.
    size_t stored = StoredOffset(bytes, start);
    int line = c.firstLine;
    for (size_t i = stored; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            c.Fault("line end is LF, not CR LF", line - c.firstLine);
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
            c.Fault("CR without LF", line - c.firstLine);
        line += bytes[i] == '\n';
    }
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        c.Fault("the file does not end with a line end", line - c.firstLine);

    for (size_t at = start; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            // Only a Ctrl-Z can end the read text before the file's last
            // line end: a text-stream reader stops there.
            c.lines.push_back(text.substr(at));
            c.Fault("a Ctrl-Z (0x1A) ends the text here; the programs never write one", c.lines.size() - 1);
        }
        c.lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (StoredOffset(bytes, text.size()) < bytes.size())
        c.Fault("a Ctrl-Z (0x1A) after this line ends the text; the programs never write one",
                c.lines.empty() ? 0 : c.lines.size() - 1);

    // Header block.
    c.Expect("", "the empty line opening the header");
    c.Expect("    " + std::string(75, '*'), "the line of asterisks");
    c.Expect("", "an empty line");
    std::string marker = std::string(LogMarker) + " Test " + LogVersion + ", ";
    const std::string& markerLine = c.Take("the marker line");
    if (markerLine.compare(0, marker.size(), marker) != 0 || !IsTimeStamp(markerLine, marker.size()))
        c.Fault("expected the marker line: \"" + marker + "d/m/y h:m:s \"", c.next - 1);
    c.Expect("", "the empty line after the time stamp");
    c.Expect(std::string(CreditIndent, ' ') + CreditText, "the credit line");
    c.Expect("", "an empty line");
    c.Expect(std::string(GroupHeading, strlen(GroupHeading) - 1), "the group heading");
    c.Expect(std::string(ColumnHeading, strlen(ColumnHeading) - 2), "the column heading");
    c.Expect("", "the empty line after the column heading");

    // One result line per run, each after its escape lines if any.
    int rows = 0, escapes = 0;
    for (;;) {
        bool escaped = c.next + 1 < c.lines.size() && c.lines[c.next].empty() &&
                       c.lines[c.next + 1] == " ESCAPE Pressed";
        if (escaped) {
            c.Take("");
            c.Take("");
            c.Expect("", "the empty line after the escape line");
            ++escapes;
        } else if (c.AtEnd() || !LooksLikeRow(c.Peek())) {
            break;
        }
        const std::string& row = c.Take("a result line");
        // Read by blanks, not by the reader's fixed fields: a figure too wide
        // for its field widens the line and is still written correctly.
        ResultRow fields;
        if (!ReadRowByBlanks(row, fields))
            c.Fault("a result line holds three whole numbers and eight figures", c.next - 1);
        for (int i = 0; i < 8; ++i)
            if (!isfinite(fields.figures[i]))
                c.Fault("figure " + std::to_string(i + 1) + " is not a finite number", c.next - 1);
        char again[ResultLineCapacity];
        FormatResultLine(again, sizeof again, fields.width, fields.height, fields.bits, fields.figures);
        if (row + "\n" != again)
            c.Fault("not in the result line's layout; expected \"" + std::string(again, strlen(again) - 1) + "\"", c.next - 1);
        if (options.nonzero)
            for (int i = 0; i < 8; ++i)
                if (!(fields.figures[i] > 0))
                    c.Fault("figure " + std::to_string(i + 1) + " is not above zero", c.next - 1);
        ++rows;
        size_t at = 0;
        const std::string& after = c.Peek();
        if (Literal(after, at, "               ERROR 0X")) {
            if (!IsHex8(after, at) || !Literal(after, at, " GetPixel SetPixel was 0X00000000") || at != after.size())
                c.Fault("not in the pixel-check line's layout", c.next);
            c.Take("");
        }
    }
    if (rows != options.rows)
        c.Fault("expected " + std::to_string(options.rows) + " result line(s), found " + std::to_string(rows), c.next);
    if (options.escape && escapes == 0)
        c.Fault("expected the escape lines before a result line", c.next);
    if (!options.escape && escapes > 0)
        c.Fault("unexpected escape lines", c.next);

    if (options.footer) {
        c.Expect("", "the empty line opening the footer");
        if (!IsOsLine(c.Take("the OS line")))
            c.Fault("not an OS line", c.next - 1);
        if (!IsCpuLine(c.Take("the processor line")))
            c.Fault("not a processor line", c.next - 1);
        if (!IsMemoryLine(c.Take("the memory line")))
            c.Fault("not a memory line", c.next - 1);
        c.Expect("", "the empty line before the run-time line");
        const std::string& runTime = c.Take("the run-time line");
        size_t at = 0;
        bool prefix = Literal(runTime, at, "  Run Time Each Test ");
        int seconds = prefix ? atoi(runTime.c_str() + at) : 0;
        if (!prefix || !IsNumber(runTime, at) || !Literal(runTime, at, " seconds, end at ") ||
            !IsTimeStamp(runTime, at) || seconds < 1 || seconds > 900)
            c.Fault("expected the run-time line: \"  Run Time Each Test N seconds, end at d/m/y h:m:s \"", c.next - 1);
        c.Expect(" ", "the line of one space ending the footer");
    }

    // Kelvara's report may follow: its commands line and the adapter lines.
    if (!c.AtEnd() && c.Peek().compare(0, 10, "  Commands") == 0) {
        c.Take("");
        c.Expect("", "the empty line after the commands line");
    }
    while (!c.AtEnd()) {
        if (c.Peek().empty() || c.Peek()[0] != ' ')
            c.Fault("unexpected line after the entry", c.next);
        c.Take("");
    }
    if (summary)
        fprintf(summary, "%s: entry %d: %d result line(s)%s%s: layout ok\n", path,
           CountLogEntries(text.data(), text.size()), rows, escapes ? ", escape lines" : "",
           options.footer ? ", footer" : "");
    return 0;
}

}  // namespace

int Check(const char* path, const Options& options, FILE* report, FILE* summary)
{
    try {
        return CheckEntry(path, options, summary);
    } catch (const CheckFault& fault) {
        if (report)
            fputs(fault.text.c_str(), report);
        return 1;
    }
}

}  // namespace logtool
