#pragma once
// X protocol errors. Xlib's default handler ends the process, which a
// plug-in must never do to its host (a host may destroy its window before
// it closes the editor). While a presenter lives, one handler notes the
// errors of our own display connections and hands errors of every other
// connection to the handler it replaced. GUI thread.

struct _XDisplay;

namespace vn::x11 {

// Our connections, counted (the handler stays while any is open).
void AdoptDisplay(_XDisplay* display);
void ReleaseDisplay(_XDisplay* display);

// The first error of the requests made between construction and Finish
// (which must be called while the display is open).
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Waits for the display's answers; the error code, 0 for none.
    int Finish();

private:
    _XDisplay* display_;
    bool finished_ = false;
};

}  // namespace vn::x11
