// Tarnel's command words: where they match, what they set, and tails that
// must not overrun anything.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "runner.h"

namespace {

struct Words {
    int given, header, result, footer, seconds;
    double segment;
};

Words Read(std::string tail)
{
    CommandGiven = 0;
    WriteHeader = WriteResult = WriteFooter = 1;
    TestSeconds = 5;
    SegmentSeconds = 5.0;
    ReadCommandWords(tail.data());
    return {CommandGiven, WriteHeader, WriteResult, WriteFooter, TestSeconds, SegmentSeconds};
}

TEST(CommandWords, Table)
{
    struct {
        const char* tail;
        Words expected;
    } cases[] = {
        {"", {0, 1, 1, 1, 5, 5.0}},
        {"HELLO, WORLD", {0, 1, 1, 1, 5, 5.0}},
        {"RUN", {1, 1, 1, 1, 5, 5.0}},
        {"RUNSECS", {1, 1, 1, 1, 5, 5.0}},          // RUN matches; no blank, no number
        {"RUNSECS ", {1, 1, 1, 1, 5, 5.0}},         // nothing to read: value kept
        {"RUNSECS X9", {1, 1, 1, 1, 5, 5.0}},
        {"RUNSECS 0", {1, 1, 1, 1, 1, 1.0}},
        {"RUNSECS -7", {1, 1, 1, 1, 1, 1.0}},
        {"RUNSECS 1", {1, 1, 1, 1, 1, 1.0}},
        {"RUNSECS 3", {1, 1, 1, 1, 3, 3.0}},
        {"RUNSECS 4", {1, 1, 1, 1, 4, 4.0}},
        {"RUNSECS 5", {1, 1, 1, 1, 5, 5.0}},
        {"RUNSECS 12", {1, 1, 1, 1, 12, 5.0}},
        {"RUNSECS 900", {1, 1, 1, 1, 900, 5.0}},
        {"RUNSECS 2000", {1, 1, 1, 1, 900, 5.0}},
        {"RUNSECS    +7x", {1, 1, 1, 1, 7, 5.0}},    // blanks skipped, sign, digits
        {"RUNSECS \t3", {1, 1, 1, 1, 3, 3.0}},
        {"RUNSECS 99999999999999999999", {1, 1, 1, 1, 900, 5.0}},
        {"RUNSECS -99999999999999999999", {1, 1, 1, 1, 1, 1.0}},
        {"RUNSECS 3 RUNSECS 12", {1, 1, 1, 1, 12, 3.0}},  // the segment stays as 3 left it
        {"runsecs 12, saver", {1, 0, 1, 0, 12, 5.0}},
        {"SAVEHR", {1, 1, 1, 0, 5, 5.0}},
        {"SAVER", {1, 0, 1, 0, 5, 5.0}},
        {"SAVERE", {1, 0, 1, 1, 5, 5.0}},
        {"SAVEHR SAVER", {1, 0, 1, 0, 5, 5.0}},
        {"SAVERE SAVEHR", {1, 1, 1, 0, 5, 5.0}},
        {"XSAVERX", {1, 0, 1, 0, 5, 5.0}},
        {"SAVERESAVEHR", {1, 1, 1, 0, 5, 5.0}},
        {"PRUNE", {1, 1, 1, 1, 5, 5.0}},
        {"SAVE HR", {0, 1, 1, 1, 5, 5.0}},
        {"SAV", {0, 1, 1, 1, 5, 5.0}},
        {" SAVEHR,  RUNSECS 2 B16", {1, 1, 1, 0, 2, 2.0}},  // as Kelvara passes it
    };
    for (const auto& c : cases) {
        Words w = Read(c.tail);
        EXPECT_EQ(w.given, c.expected.given) << c.tail;
        EXPECT_EQ(w.header, c.expected.header) << c.tail;
        EXPECT_EQ(w.result, c.expected.result) << c.tail;
        EXPECT_EQ(w.footer, c.expected.footer) << c.tail;
        EXPECT_EQ(w.seconds, c.expected.seconds) << c.tail;
        EXPECT_EQ(w.segment, c.expected.segment) << c.tail;
    }
}

TEST(CommandWords, TailIsUpperCasedInPlaceOnlyForAToZ)
{
    std::string tail = "runsecs 3, saver \xe9\xff{}`@[]~ z";
    Read(tail);  // Read works on a copy; check the copy kept in CommandText
    EXPECT_STREQ(CommandText, "RUNSECS 3, SAVER \xe9\xff{}`@[]~ Z");
    char own[] = "abc xyz";
    ReadCommandWords(own);
    EXPECT_STREQ(own, "ABC XYZ");
    ReadCommandWords(nullptr);
    EXPECT_STREQ(CommandText, "");
}

TEST(CommandWords, LongTailIsCutAt255AndWordsPastItAreNotRead)
{
    std::string tail(250, 'x');
    tail += "SAVER";  // ends exactly at 255
    Words w = Read(tail);
    EXPECT_EQ(strlen(CommandText), 255u);
    EXPECT_EQ(w.header, 0);

    std::string past(251, 'x');
    past += "SAVER";  // its R would be character 256
    w = Read(past);
    EXPECT_EQ(strlen(CommandText), 255u);
    EXPECT_EQ(w.given, 0);
    EXPECT_EQ(w.header, 1);

    // A number cut by the end of the text is read as far as it stands.
    std::string number(245, ' ');
    number += "RUNSECS 1234";
    w = Read(number);
    EXPECT_EQ(w.seconds, 12);

    w = Read(std::string(100000, 'R') + "SAVER");
    EXPECT_EQ(strlen(CommandText), 255u);
    EXPECT_EQ(w.given, 0);
}

TEST(CommandWords, EveryByteValueIsSafe)
{
    // Bytes 1..255 in turn, then the words run together with all of them.
    std::string tail;
    for (int b = 1; b < 256; ++b)
        tail += (char)b;
    Words w = Read(tail);
    EXPECT_EQ(w.given, 0);
    std::string expected = tail.substr(0, 255);
    for (char& c : expected)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    EXPECT_EQ(std::string(CommandText), expected);

    w = Read(std::string("%s%n%d\x01SAVERE\xff") + "RUNSECS \x80" + "9");
    EXPECT_EQ(w.footer, 1);
    EXPECT_EQ(w.seconds, 5);
}

}  // namespace
