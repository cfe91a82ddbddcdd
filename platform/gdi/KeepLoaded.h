#pragma once
// Libraries that must stay loaded once they are. Some of the system's
// libraries set up tables when they load and never give them back (cairo's
// pixel library among them); a host that loads and unloads the plug-in
// again and again would lose them on every round. Marking them resident the
// first time keeps one copy for the life of the process. Any thread.

#include <initializer_list>

namespace vn::gdi {

// Marks the named libraries (sonames) resident when they are loaded;
// libraries that are not loaded are left alone. Answers true, so that a
// file can do it while it is being loaded:
//   [[maybe_unused]] const bool kKept = KeepLoaded({"libcairo.so.2"});
bool KeepLoaded(std::initializer_list<const char*> sonames) noexcept;

}  // namespace vn::gdi
