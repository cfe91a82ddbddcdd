#pragma once
// The library's string resources: a table of (id, text) that our own code
// fills, normally from static registrars at load time. Any thread.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vn::win {

struct StringResource {
    std::uint32_t id;
    std::u16string_view text;
};

// Adds one entry; false (and the table unchanged) when the id is taken.
bool RegisterStringResource(std::uint32_t id, std::u16string_view text);

// The text of an id, or nullopt when no entry has it.
std::optional<std::u16string> FindStringResource(std::uint32_t id);

// Registers a list of entries during static initialisation:
//   static const vn::win::StringResourceRegistrar strings{{32819, u"Oscillator"}};
struct StringResourceRegistrar {
    StringResourceRegistrar(std::initializer_list<StringResource> entries);
};

}  // namespace vn::win
