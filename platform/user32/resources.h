// Resources of a Linux build: the program's resource script and the files it
// names, embedded at build time (cmake/EmbedResources.cmake) and parsed by the
// layer when a program loads an icon, a menu or a dialog.
#pragma once
#include <stddef.h>

namespace w32 {

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    size_t size;
};

struct EmbeddedResources {
    const char* script_name;
    const char* script;  // the .rc text, zero-terminated
    const EmbeddedFile* files;
    size_t file_count;
};

// A static object of this type in the generated source makes the resources
// known to the layer before WinMain runs.
struct ResourceRegistration {
    explicit ResourceRegistration(const EmbeddedResources* resources);
};

// The program's resources, or nullptr (tests link no resource script).
const EmbeddedResources* program_resources();

// The data of the program's resource of a type (RT_DIALOG, RT_MENU, ...) and
// a name (text, compared without regard to case, or MAKEINTRESOURCE), with
// its size; nullptr when there is none.
const void* find_resource(const char* type, const char* name, size_t* size);

}  // namespace w32
