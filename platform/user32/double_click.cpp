// The double-click time and the test of a second press.
#include "user32/double_click.h"

#include <cstdlib>

namespace w32::user {
namespace {
UINT double_click_time = 500;
constexpr int slack = 2;  // half of SM_CXDOUBLECLK
}  // namespace

bool ClickCounter::press(POINT at)
{
    DWORD now = GetTickCount();
    bool second = armed_ && now - time_ <= double_click_time && std::abs(at.x - at_.x) <= slack &&
                  std::abs(at.y - at_.y) <= slack;
    armed_ = !second;
    time_ = now;
    at_ = at;
    return second;
}

}  // namespace w32::user

UINT GetDoubleClickTime(void)
{
    return w32::user::double_click_time;
}

BOOL SetDoubleClickTime(UINT milliseconds)
{
    w32::user::double_click_time = milliseconds ? milliseconds : 500;
    return TRUE;
}
