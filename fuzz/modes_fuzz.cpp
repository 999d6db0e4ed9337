// The W32_MODES list's parser over any text, and the lookup of a request in
// what it accepted. An accepted list holds only settings the display can
// make, none smaller than 640 x 480 and none twice, and written out again
// parses to the same list; a refused one says why and changes nothing.
// Every listed mode is found as itself, a request at the default rate finds
// the first rate listed for its size and depth, and an unlisted rate finds
// nothing.
// Seeds: fuzz/seeds/modes
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "display/modes.h"

using namespace w32::display;

namespace {

void check(bool fact)
{
    if (!fact)
        __builtin_trap();
}

bool same_list(const std::vector<OfferedMode>& a, const std::vector<OfferedMode>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_mode(a[i].mode, b[i].mode) || a[i].mark != b[i].mark)
            return false;
    return true;
}

std::string written(const std::vector<OfferedMode>& list)
{
    std::string text;
    for (const OfferedMode& offered : list) {
        char item[64];
        format_mode(offered.mode, item, sizeof item);
        if (!text.empty())
            text += ',';
        text += item;
        if (offered.mark == ModeMark::restart)
            text += "!restart";
        else if (offered.mark == ModeMark::fail)
            text += "!fail";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<OfferedMode> before{OfferedMode{Mode{800, 600, 16, 75}, ModeMark::fail}};
    std::vector<OfferedMode> list = before;
    std::string error;
    if (!parse_mode_list(text.c_str(), list, error)) {
        check(!error.empty());
        check(same_list(list, before));
        return 0;
    }

    check(!list.empty());
    for (size_t i = 0; i < list.size(); ++i) {
        const Mode& m = list[i].mode;
        check(m.width >= kMinWidth && m.height >= kMinHeight && m.width <= 16384 && m.height <= 16384);
        check(m.bits == 8 || m.bits == 16 || m.bits == 24 || m.bits == 32);
        check(m.hz >= 0 && m.hz <= 1000);
        for (size_t j = 0; j < i; ++j)
            check(!same_mode(list[j].mode, m));
    }

    std::vector<OfferedMode> again;
    check(parse_mode_list(written(list).c_str(), again, error));
    check(same_list(again, list));

    for (const OfferedMode& offered : list) {
        const Mode& m = offered.mode;
        const OfferedMode* found = find_offered(list, m);
        check(found != nullptr && found >= list.data() && found < list.data() + list.size());
        if (m.hz > 1)
            check(found == &offered);
        else
            check(found->mode.width == m.width && found->mode.height == m.height && found->mode.bits == m.bits);

        // The default rate: the first entry of this size and depth.
        const OfferedMode* first = nullptr;
        for (const OfferedMode& o : list)
            if (o.mode.width == m.width && o.mode.height == m.height && o.mode.bits == m.bits) {
                first = &o;
                break;
            }
        for (int hz : {0, 1})
            check(find_offered(list, Mode{m.width, m.height, m.bits, hz}) == first);

        // A rate above 1 that the list does not offer for this size and depth.
        int unlisted = 2;
        for (bool taken = true; taken;) {
            taken = false;
            for (const OfferedMode& o : list)
                if (o.mode.width == m.width && o.mode.height == m.height && o.mode.bits == m.bits &&
                    o.mode.hz == unlisted) {
                    taken = true;
                    ++unlisted;
                }
        }
        check(find_offered(list, Mode{m.width, m.height, m.bits, unlisted}) == nullptr);
    }
    return 0;
}
