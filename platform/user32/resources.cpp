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

}  // namespace w32
