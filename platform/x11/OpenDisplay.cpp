/*
 * Tries XOpenDisplay up to eight times, going on only while errno names a passing condition.
 */
#include "platform/x11/OpenDisplay.h"

#include <unistd.h>
#include <cerrno>

#include <X11/Xlib.h>

namespace vn::x11 {
namespace {

constexpr int kTries = 8;
constexpr useconds_t kFirstPauseMicroseconds = 1000;  // doubled each time: about a quarter second in all

bool Busy(int error)
{
    return error == EAGAIN || error == ECONNRESET || error == EINTR;
}

}  // namespace

_XDisplay* OpenDisplay(const std::string& name)
{
    useconds_t pause = kFirstPauseMicroseconds;
    for (int i = 0; i < kTries; ++i) {
        // Cleared first, so that an EAGAIN or EINTR left by an earlier call is not taken for this
        // attempt's failure.
        errno = 0;
        if (Display* d = XOpenDisplay(name.empty() ? nullptr : name.c_str())) return d;
        if (!Busy(errno)) break;
        usleep(pause);
        pause *= 2;
    }
    return nullptr;
}

}  // namespace vn::x11
