// Tarnel's command words. They are found wherever they stand in the tail,
// also inside longer words, and a later match overrides an earlier one.
#include "runner.h"
#include <limits.h>
#include <string.h>

static char UpperCase(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Compares count characters of text with word, ignoring case; a text that
// ends first differs at its terminator.
static bool WordAt(const char* text, const char* word, int count)
{
    for (int i = 0; i < count; ++i) {
        if (UpperCase(text[i]) != UpperCase(word[i]))
            return false;
    }
    return true;
}

// Reads a number as "%d" does: blanks, a sign, digits. A number too large for
// an int counts as the nearest int. Leaves value alone when there is none.
static void ScanNumber(const char* text, int* value)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return;
    long long number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + (*text - '0');
        if (number > (long long)INT_MAX + 1)
            number = (long long)INT_MAX + 1;
    }
    if (negative)
        number = -number;
    *value = number > INT_MAX ? INT_MAX : (int)number;
}

static void ApplyRunSeconds(const char* number)
{
    ScanNumber(number, &TestSeconds);
    if (TestSeconds < 1) {
        TestSeconds = 1;
        SegmentSeconds = 1.0;
    } else if (TestSeconds < 5) {
        SegmentSeconds = TestSeconds;
    }
    if (TestSeconds > 900)
        TestSeconds = 900;
    CommandGiven = 1;
}

static void SetLogFlags(int header, int result, int footer)
{
    WriteHeader = header;
    WriteResult = result;
    WriteFooter = footer;
    CommandGiven = 1;
}

void ReadCommandWords(char* commandTail)
{
    if (!commandTail)
        commandTail = (char*)"";
    for (char* c = commandTail; *c; ++c)
        *c = UpperCase(*c);
    // A longer tail is cut: only its first 255 characters are read.
    size_t length = strlen(commandTail);
    if (length > CommandTextSize - 1)
        length = CommandTextSize - 1;
    memcpy(CommandText, commandTail, length);
    CommandText[length] = 0;

    for (size_t p = 0; p < length; ++p) {
        const char* text = CommandText + p;
        if (WordAt(text, "RUN", 3))
            CommandGiven = 1;
        if (WordAt(text, "RUNSECS ", 8))
            ApplyRunSeconds(text + 8);
        if (WordAt(text, "SAVEHR", 6))
            SetLogFlags(1, 1, 0);
        if (WordAt(text, "SAVER", 5))
            SetLogFlags(0, 1, 0);
        if (WordAt(text, "SAVERE", 6))
            SetLogFlags(0, 1, 1);
    }
}
