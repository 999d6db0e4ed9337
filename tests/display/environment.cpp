// Set before the layer first looks at its environment.
#include "display_env.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string MakeTemp(const char* name)
{
    std::string path = std::string("/tmp/") + name + "XXXXXX";
    return mkdtemp(path.data()) ? path : std::string();
}

const std::string scratch = MakeTemp("w32display-");
const std::string shots = scratch + "/shots";

const bool configured = [] {
    setenv("W32_PRESENTER", "headless", 1);
    setenv("W32_DISPLAY", "64x40x16", 1);
    setenv("W32_SNAPSHOT_DIR", shots.c_str(), 1);
    setenv("W32_CONFIG_DIR", (scratch + "/config").c_str(), 1);
    return true;
}();

}  // namespace

const std::string& SnapshotDir() { return shots; }
const std::string& ScratchDir() { return scratch; }
