// The program's compiled resources. Both builds compile the resource script
// with windres; on Linux its .res output is embedded in the program
// (cmake/EmbedResources.cmake) and read here, in the documented binary form,
// when the program loads an icon, a menu or a dialog.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace w32 {

// A type or a name of a resource: an ordinal, or a text (upper-cased,
// characters beyond ASCII kept as '?', since lookups ignore ASCII case only).
struct ResourceId {
    bool is_ordinal = true;
    uint16_t ordinal = 0;
    std::string text;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    uint16_t memory_flags = 0;
    const unsigned char* data = nullptr;  // points into the parsed bytes
    size_t size = 0;
};

// Reads a .res container: the empty 32-byte first entry, then entries of a
// header (DataSize, HeaderSize, TYPE, NAME, DataVersion, MemoryFlags,
// LanguageId, Version, Characteristics) and DWORD-aligned data. False, with
// `entries` cleared, for anything truncated or inconsistent; never reads
// outside [bytes, bytes + size).
bool parse_resources(const unsigned char* bytes, size_t size, std::vector<ResourceEntry>& entries);

// A static object of this type in the generated source makes the compiled
// resources known to the layer before WinMain runs. A blob that does not
// parse is reported on stderr and ignored. Tests may register their own for
// a scope; lookups search the registrations from the newest.
class ResourceRegistration {
public:
    ResourceRegistration(const unsigned char* bytes, size_t size);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;
    bool valid() const { return valid_; }

private:
    const unsigned char* bytes_ = nullptr;
    bool valid_ = false;
};

// The data of the program's resource of a type (MAKEINTRESOURCE ordinal such
// as RT_DIALOG, or a text) and a name (MAKEINTRESOURCE ordinal, or a text
// compared without regard to ASCII case), with its size; nullptr (size 0)
// when there is none. The data stays valid for the life of the program.
const void* find_resource(const char* type, const char* name, size_t* size);

// The same lookup among the resources compiled together with `known` (data
// that find_resource returned): how a group finds the images it numbers.
const void* find_resource_beside(const void* known, const char* type, const char* name, size_t* size);

}  // namespace w32
