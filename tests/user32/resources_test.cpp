#include <windows.h>
#include <gtest/gtest.h>

#include "user32/resources.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> fixture()
{
    std::ifstream in(FIXTURE_RES_PATH, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string describe(const w32::ResourceId& id)
{
    if (!id.is_ordinal)
        return id.text;
    std::string text = "#";
    text += std::to_string(id.ordinal);
    return text;
}

bool has(const std::vector<w32::ResourceEntry>& entries, const std::string& type, const std::string& name)
{
    for (const auto& e : entries)
        if (describe(e.type) == type && describe(e.name) == name)
            return true;
    return false;
}

void put32(std::vector<unsigned char>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = (x >> (8 * i)) & 0xFF;
}

TEST(Resources, TheCompiledFixtureParses)
{
    std::vector<unsigned char> bytes = fixture();
    ASSERT_GT(bytes.size(), 32u);
    std::vector<w32::ResourceEntry> entries;
    ASSERT_TRUE(w32::parse_resources(bytes.data(), bytes.size(), entries));
    EXPECT_TRUE(has(entries, "#14", "SIZESICON"));
    EXPECT_TRUE(has(entries, "#14", "#101"));
    EXPECT_TRUE(has(entries, "#4", "GENERICMENU"));
    EXPECT_TRUE(has(entries, "#4", "#200"));
    EXPECT_TRUE(has(entries, "#5", "SAMPLE"));
    EXPECT_TRUE(has(entries, "WORDS", "GREETING"));
    int images = 0;
    for (const auto& e : entries) {
        EXPECT_GE(e.data, bytes.data() + 32);
        EXPECT_LE(e.data + e.size, bytes.data() + bytes.size());
        EXPECT_EQ((e.data - bytes.data()) % 4, 0) << "data is DWORD-aligned";
        images += e.type.is_ordinal && e.type.ordinal == 3;
    }
    EXPECT_EQ(images, 8) << "two groups of four images";
}

TEST(Resources, FindByOrdinalAndByName)
{
    struct Case {
        const char* type;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {RT_MENU, "GenericMenu", true},
        {RT_MENU, "GENERICMENU", true},
        {RT_MENU, "genericmenu", true},
        {RT_MENU, MAKEINTRESOURCEA(200), true},
        {RT_MENU, "#200", true},
        {RT_MENU, "200", false},  // a text, not the ordinal
        {RT_DIALOG, "Sample", true},
        {RT_DIALOG, "GenericMenu", false},  // a menu is not a dialog
        {RT_GROUP_ICON, MAKEINTRESOURCEA(101), true},
        {RT_GROUP_ICON, MAKEINTRESOURCEA(102), false},
        {"words", "Greeting", true},
        {"WORDS", "Greetings", false},
        {RT_RCDATA, "Greeting", false},
    };
    for (const Case& c : cases) {
        size_t size = 99;
        const void* data = w32::find_resource(c.type, c.name, &size);
        std::string label = IS_INTRESOURCE(c.name) ? std::to_string(uintptr_t(c.name)) : c.name;
        EXPECT_EQ(data != nullptr, c.found) << label;
        EXPECT_EQ(size != 0, c.found) << label;
    }
    size_t size = 0;
    auto* text = static_cast<const char*>(w32::find_resource("WORDS", "GREETING", &size));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(size, 6u);
    EXPECT_STREQ(text, "hello");
}

TEST(Resources, EveryTruncationIsRefusedOrAWholePrefix)
{
    const std::vector<unsigned char> whole = fixture();
    std::vector<w32::ResourceEntry> all;
    ASSERT_TRUE(w32::parse_resources(whole.data(), whole.size(), all));
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // An exact-size copy, so reading past the end is caught by ASan.
        std::vector<unsigned char> part(whole.begin(), whole.begin() + cut);
        std::vector<w32::ResourceEntry> entries;
        bool ok = w32::parse_resources(part.data(), part.size(), entries);
        if (!ok) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        // Only the last entry's padding may go missing.
        ASSERT_TRUE(entries.size() < all.size() || cut + 4 > whole.size()) << "cut at " << cut;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(describe(entries[i].name), describe(all[i].name));
            EXPECT_EQ(entries[i].size, all[i].size);
            EXPECT_LE(entries[i].data + entries[i].size, part.data() + part.size());
        }
    }
}

TEST(Resources, HostileHeadersAreRefused)
{
    const std::vector<unsigned char> whole = fixture();
    // The second entry (the first real one) starts at 32.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"data size past the end", 32, 0xFFFFFFF0u},
        {"data size one past the end", 32, uint32_t(whole.size())},
        {"header size past the end", 36, 0xFFFFFFF0u},
        {"header size too small", 36, 16},
        {"header size not aligned", 36, 34},
        {"first entry not the empty one", 4, 0x30},
        {"first entry with data", 0, 4},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bad = whole;
        put32(bad, c.at, c.value);
        std::vector<w32::ResourceEntry> entries;
        EXPECT_FALSE(w32::parse_resources(bad.data(), bad.size(), entries)) << c.what;
        EXPECT_TRUE(entries.empty()) << c.what;
    }
    // A name that never ends inside its header: every UTF-16 unit non-zero.
    std::vector<unsigned char> bad = whole;
    uint32_t header = uint32_t(bad[36] | bad[37] << 8 | bad[38] << 16 | bad[39] << 24);
    for (size_t i = 40; i < 32 + header; ++i)
        bad[i] = 'A';
    std::vector<w32::ResourceEntry> entries;
    EXPECT_FALSE(w32::parse_resources(bad.data(), bad.size(), entries)) << "unterminated name";
    EXPECT_FALSE(w32::parse_resources(nullptr, 64, entries));
}

TEST(Resources, RegistrationsAreSearchedNewestFirstAndEnd)
{
    std::vector<unsigned char> bytes = fixture();
    size_t size = 0;
    const void* program = w32::find_resource(RT_DIALOG, "Sample", &size);
    ASSERT_NE(program, nullptr);
    {
        w32::ResourceRegistration scoped(bytes.data(), bytes.size());
        ASSERT_TRUE(scoped.valid());
        const void* mine = w32::find_resource(RT_DIALOG, "Sample", &size);
        EXPECT_GE(mine, static_cast<const void*>(bytes.data()));
        EXPECT_LT(mine, static_cast<const void*>(bytes.data() + bytes.size()));
        const void* beside = w32::find_resource_beside(mine, RT_MENU, "GenericMenu", &size);
        EXPECT_GE(beside, static_cast<const void*>(bytes.data()));
        EXPECT_LT(beside, static_cast<const void*>(bytes.data() + bytes.size()));
    }
    EXPECT_EQ(w32::find_resource(RT_DIALOG, "Sample", &size), program);

    std::vector<unsigned char> damaged(bytes.begin(), bytes.begin() + 40);
    w32::ResourceRegistration refused(damaged.data(), damaged.size());
    EXPECT_FALSE(refused.valid());
    EXPECT_EQ(w32::find_resource(RT_DIALOG, "Sample", &size), program);
}

TEST(Resources, AnEmptyLastResourceIsFoundBesideTheOthers)
{
    // The fixture, then an empty RCDATA resource #5 with nothing after it: its
    // data pointer is the blob's end, yet it belongs to the blob.
    std::vector<unsigned char> bytes = fixture();
    while (bytes.size() % 4)
        bytes.push_back(0);
    const unsigned char empty_entry[32] = {0, 0, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0xFF, 0xFF, 5, 0,
                                           0, 0, 0, 0, 0x30, 0, 0x09, 0x04};
    bytes.insert(bytes.end(), empty_entry, empty_entry + sizeof empty_entry);
    std::vector<unsigned char> exact(bytes);  // no spare capacity past the end
    w32::ResourceRegistration scoped(exact.data(), exact.size());
    ASSERT_TRUE(scoped.valid());
    size_t size = 1;
    const void* empty = w32::find_resource(RT_RCDATA, MAKEINTRESOURCEA(5), &size);
    ASSERT_EQ(empty, static_cast<const void*>(exact.data() + exact.size()));
    EXPECT_EQ(size, 0u);
    const void* menu = w32::find_resource(RT_MENU, "GenericMenu", &size);
    struct Case {
        const void* known;
        const char* type;
        const char* name;
        const void* found;
    } cases[] = {
        {empty, RT_MENU, "GenericMenu", menu},
        {empty, RT_RCDATA, MAKEINTRESOURCEA(5), empty},
        {menu, RT_RCDATA, MAKEINTRESOURCEA(5), empty},
        {exact.data(), RT_MENU, "GenericMenu", nullptr},  // the first byte is no resource's
    };
    for (const Case& c : cases)
        EXPECT_EQ(w32::find_resource_beside(c.known, c.type, c.name, &size), c.found)
            << (IS_INTRESOURCE(c.name) ? "#5" : c.name);
}

}  // namespace
