#pragma once
// Tells whether a text pin's value differs from the one seen last, without
// allocating: a file-name pin that gets the same name again need not be
// resolved again (resolving asks the host, which may allocate). Audio
// thread.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace vn::sdk {

template <size_t Bytes>
class TextWatch {
public:
    // True, and the text is remembered, when it differs from the last one
    // (a text too long to remember always counts as changed).
    bool Changed(const char* text) noexcept
    {
        const std::string_view now = text ? std::string_view(text) : std::string_view();
        if (now.size() < Bytes && now == std::string_view(last_.data())) return false;
        const size_t n = std::min(now.size(), Bytes - 1);
        std::copy_n(now.data(), n, last_.data());
        last_[n] = '\0';
        return true;
    }

private:
    std::array<char, Bytes> last_{};
};

}  // namespace vn::sdk
