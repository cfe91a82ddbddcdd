/*
 * Switches the C locale first, then the C++ one, and puts both back on destruction.
 */
#include "testkit/ScopedLocale.h"

#include <clocale>
#include <stdexcept>

namespace vn::testkit {

ScopedLocale::ScopedLocale(const char* name)
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale may overwrite the string behind this pointer.
    previousC_ = current ? current : "C";
    if (std::setlocale(LC_ALL, name) == nullptr) return;
    try {
        std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
        std::setlocale(LC_ALL, previousC_.c_str());
        return;
    }
    ok_ = true;
}

ScopedLocale::~ScopedLocale()
{
    std::locale::global(previousCpp_);
    // Comes last because locale::global may itself change the C locale.
    std::setlocale(LC_ALL, previousC_.c_str());
}

}  // namespace vn::testkit
