#include "platform/x11/XErrors.h"

#include <map>

#include <X11/Xlib.h>

namespace vn::x11 {
namespace {

using Handler = int (*)(Display*, XErrorEvent*);

struct State {
    std::map<Display*, int> adopted;  // connection: open presenters
    std::map<Display*, int> firstError;
    Handler previous = nullptr;
    bool installed = false;
};

State& Errors()
{
    static State state;
    return state;
}

int Note(Display* d, XErrorEvent* e)
{
    State& s = Errors();
    if (s.adopted.count(d)) {
        int& first = s.firstError[d];
        if (first == 0) first = e->error_code;
        return 0;
    }
    return s.previous ? s.previous(d, e) : 0;
}

}  // namespace

void AdoptDisplay(_XDisplay* display)
{
    State& s = Errors();
    ++s.adopted[display];
    if (!s.installed) {
        s.previous = XSetErrorHandler(Note);
        s.installed = true;
    }
}

void ReleaseDisplay(_XDisplay* display)
{
    State& s = Errors();
    auto it = s.adopted.find(display);
    if (it == s.adopted.end()) return;
    if (--it->second == 0) {
        s.adopted.erase(it);
        s.firstError.erase(display);
    }
    if (s.adopted.empty() && s.installed) {
        // Someone may have put a handler over ours since; theirs stays (and
        // still reaches ours, which now passes everything on).
        const Handler current = XSetErrorHandler(s.previous);
        if (current != Note)
            XSetErrorHandler(current);
        else
            s.installed = false;
    }
}

ErrorTrap::ErrorTrap(_XDisplay* display) : display_(display)
{
    XSync(display_, False);
    Errors().firstError[display_] = 0;
}

// Without Finish the answers are not waited for (the display may be gone).
ErrorTrap::~ErrorTrap()
{
    if (!finished_) Errors().firstError[display_] = 0;
}

int ErrorTrap::Finish()
{
    finished_ = true;
    XSync(display_, False);
    auto& errors = Errors().firstError;
    const int code = errors[display_];
    errors[display_] = 0;
    return code;
}

}  // namespace vn::x11
