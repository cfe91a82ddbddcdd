#pragma once
// Stored file names: names kept in projects and settings may use "\" or "/"
// as separators. These helpers accept both; the operating system only ever
// gets "/" paths (ToOsPath). Any thread, no state.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vn::win {

constexpr bool IsPathSeparator(char16_t c) noexcept
{
    return c == u'\\' || c == u'/';
}

// True for "/…" or "\…", and for a stored name that starts with a drive
// letter and a colon ("C:…").
bool IsAbsoluteStoredPath(std::u16string_view path) noexcept;

// Index of the last "\" or "/", or npos.
std::size_t LastSeparator(std::u16string_view path) noexcept;

// The text after the last separator (the whole text when there is none).
std::u16string_view StoredFileName(std::u16string_view path) noexcept;

// The text up to and including the last separator (empty when there is none).
std::u16string_view StoredFolder(std::u16string_view path) noexcept;

// folder + name with exactly one separator between them. The separator added
// is the folder's own last kind, "\" when it has none. An empty folder gives
// the name alone.
std::u16string JoinStoredPath(std::u16string_view folder, std::u16string_view name);

// The file name of an embedded file, for writing it into a folder of ours:
// the stored name cut after its last separator of either kind. An empty
// result, "." or ".." is refused (nullopt), so a stored name cannot leave or
// stand for the folder it is written to.
std::optional<std::u16string> EmbeddedFileName(std::u16string_view stored);

// The operating-system form: every "\" becomes "/", and a leading drive
// letter with its colon is dropped ("C:\a\b" -> "/a/b").
std::filesystem::path ToOsPath(std::u16string_view stored);

// A path from the operating system as UTF-16 text (separators stay "/").
std::u16string FromOsPath(const std::filesystem::path& path);

}  // namespace vn::win
