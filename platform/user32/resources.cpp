// The registry of the program's embedded resources.
#include "user32/resources.h"

namespace w32 {
namespace {
const EmbeddedResources* registered = nullptr;
}

ResourceRegistration::ResourceRegistration(const EmbeddedResources* resources)
{
    registered = resources;
}

const EmbeddedResources* program_resources()
{
    return registered;
}

// Compiled resources are not read yet.
const void* find_resource(const char*, const char*, size_t* size)
{
    if (size)
        *size = 0;
    return nullptr;
}

}  // namespace w32
