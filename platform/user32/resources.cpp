// The registry of the program's compiled resources and the .res reader.
#include "user32/resources.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <strings.h>

namespace w32 {
namespace {

struct Blob {
    const unsigned char* bytes;
    size_t size;
    std::vector<ResourceEntry> entries;
};

std::vector<Blob>& registry()
{
    static std::vector<Blob> blobs;  // first use may come from a static constructor
    return blobs;
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Reads a TYPE or NAME field at header[at] within header[0, end); moves `at`
// past it. False when it does not end inside the header.
bool read_id(const unsigned char* header, size_t end, size_t& at, ResourceId& id)
{
    if (end - at < 2)
        return false;
    if (le16(header + at) == 0xFFFF) {
        if (end - at < 4)
            return false;
        id.is_ordinal = true;
        id.ordinal = le16(header + at + 2);
        id.text.clear();
        at += 4;
        return true;
    }
    id.is_ordinal = false;
    id.ordinal = 0;
    id.text.clear();
    for (;;) {
        if (end - at < 2)
            return false;
        uint16_t c = le16(header + at);
        at += 2;
        if (c == 0)
            return true;
        if (c >= 'a' && c <= 'z')
            c = uint16_t(c - 'a' + 'A');
        id.text.push_back(c < 0x80 ? char(c) : '?');
    }
}

constexpr size_t align4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

bool matches(const ResourceId& id, const char* wanted)
{
    if (reinterpret_cast<uintptr_t>(wanted) >> 16 == 0)
        return id.is_ordinal && id.ordinal == uint16_t(reinterpret_cast<uintptr_t>(wanted));
    // "#123" names the ordinal 123, as the resource functions allow.
    if (wanted[0] == '#' && wanted[1]) {
        char* end = nullptr;
        unsigned long n = std::strtoul(wanted + 1, &end, 10);
        if (*end == '\0' && n <= 0xFFFF)
            return id.is_ordinal && id.ordinal == n;
    }
    return !id.is_ordinal && strcasecmp(id.text.c_str(), wanted) == 0;
}

}  // namespace

bool parse_resources(const unsigned char* bytes, size_t size, std::vector<ResourceEntry>& entries)
{
    entries.clear();
    if (!bytes)
        return false;
    // The first entry is the 32-byte empty one that marks the 32-bit form.
    static const unsigned char first[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    if (size < 32 || std::memcmp(bytes, first, 16) != 0)
        return false;
    size_t at = 32;
    while (at < size) {
        size_t left = size - at;
        if (left < 8) {
            entries.clear();
            return false;
        }
        const unsigned char* entry = bytes + at;
        size_t data_size = le32(entry), header_size = le32(entry + 4);
        if (header_size < 32 || header_size > left || (header_size & 3) || data_size > left - header_size) {
            entries.clear();
            return false;
        }
        ResourceEntry e;
        size_t field = 8;
        if (!read_id(entry, header_size, field, e.type) || !read_id(entry, header_size, field, e.name)) {
            entries.clear();
            return false;
        }
        field = align4(field);
        // DataVersion 4, MemoryFlags 2, LanguageId 2, Version 4, Characteristics 4.
        if (field > header_size || header_size - field < 16) {
            entries.clear();
            return false;
        }
        e.memory_flags = le16(entry + field + 4);
        e.language = le16(entry + field + 6);
        e.data = entry + header_size;
        e.size = data_size;
        entries.push_back(std::move(e));
        size_t next = header_size + align4(data_size);
        // The last entry's padding may be missing.
        at = next >= left ? size : at + next;
    }
    return true;
}

ResourceRegistration::ResourceRegistration(const unsigned char* bytes, size_t size)
{
    Blob blob{bytes, size, {}};
    if (!parse_resources(bytes, size, blob.entries)) {
        std::fprintf(stderr, "w32: the program's compiled resources are damaged; none are available\n");
        return;
    }
    registry().push_back(std::move(blob));
    bytes_ = bytes;
    valid_ = true;
}

ResourceRegistration::~ResourceRegistration()
{
    if (!valid_)
        return;
    auto& blobs = registry();
    for (auto it = blobs.rbegin(); it != blobs.rend(); ++it)
        if (it->bytes == bytes_) {
            blobs.erase(std::next(it).base());
            return;
        }
}

namespace {

const void* search(const Blob& blob, const char* type, const char* name, size_t* size)
{
    for (const ResourceEntry& e : blob.entries)
        if (matches(e.type, type) && matches(e.name, name)) {
            if (size)
                *size = e.size;
            return e.data;
        }
    return nullptr;
}

}  // namespace

const void* find_resource(const char* type, const char* name, size_t* size)
{
    if (size)
        *size = 0;
    if (!type || !name)
        return nullptr;
    auto& blobs = registry();
    for (auto blob = blobs.rbegin(); blob != blobs.rend(); ++blob)
        if (const void* found = search(*blob, type, name, size))
            return found;
    return nullptr;
}

const void* find_resource_beside(const void* known, const char* type, const char* name, size_t* size)
{
    if (size)
        *size = 0;
    if (!known || !type || !name)
        return nullptr;
    auto* at = static_cast<const unsigned char*>(known);
    // Data never starts at a blob's first byte (the empty first entry is
    // there) but may end it: an empty last resource points at the very end.
    for (const Blob& blob : registry())
        if (at > blob.bytes && at <= blob.bytes + blob.size)
            return search(blob, type, name, size);
    return nullptr;
}

}  // namespace w32
