#pragma once
// Opening a connection to an X display. A busy server may turn a
// connection away for a moment (its queue of new connections is full: the
// connection is reset or would block); that is tried again a few times
// with growing pauses, while a display that is not there fails at once.
// Any thread.

#include <string>

struct _XDisplay;

namespace vn::x11 {

// Empty name: the display that DISPLAY names. Null when it cannot be had.
_XDisplay* OpenDisplay(const std::string& name);

}  // namespace vn::x11
