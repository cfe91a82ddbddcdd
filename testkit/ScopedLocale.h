#pragma once
// Sets the process locale (C and C++ global) for a test's scope and restores
// the previous one. ok() is false when the locale is not installed; tests
// then skip. Test use only: the locale is process-wide, so no other thread
// may format numbers meanwhile.

#include <locale>
#include <string>

namespace vn::testkit {

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool ok() const { return ok_; }

private:
    std::string previousC_;
    std::locale previousCpp_;
    bool ok_ = false;
};

// The locales that number tables run under: "C" and one that writes a
// decimal comma.
inline constexpr const char* kTableLocales[] = {"C", "de_DE.UTF-8"};

}  // namespace vn::testkit
