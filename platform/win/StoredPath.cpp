/*
 * Works on stored path text by scanning characters, without touching the disk. LastSeparator is
 * the base: StoredFileName and StoredFolder cut at the index it finds, so folder plus name gives
 * back the input, and JoinStoredPath asks it which kind of separator to add. The views returned
 * point into the caller's text and must not outlive it.
 */
#include "platform/win/StoredPath.h"

#include "platform/win/Utf8.h"

namespace vn::win {
namespace {

bool HasDrive(std::u16string_view path) noexcept
{
    // The size test comes first, so path[1] exists when it is read.
    if (path.size() < 2 || path[1] != u':') return false;
    char16_t c = path[0];
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

bool IsAbsoluteStoredPath(std::u16string_view path) noexcept
{
    return (!path.empty() && IsPathSeparator(path[0])) || HasDrive(path);
}

std::size_t LastSeparator(std::u16string_view path) noexcept
{
    // The test runs before the decrement, so index 0 is still tried and an empty path ends at
    // once.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsPathSeparator(path[i])) return i;
    }
    return std::u16string_view::npos;
}

std::u16string_view StoredFileName(std::u16string_view path) noexcept
{
    std::size_t sep = LastSeparator(path);
    return sep == std::u16string_view::npos ? path : path.substr(sep + 1);
}

std::u16string_view StoredFolder(std::u16string_view path) noexcept
{
    std::size_t sep = LastSeparator(path);
    return sep == std::u16string_view::npos ? std::u16string_view{} : path.substr(0, sep + 1);
}

std::u16string JoinStoredPath(std::u16string_view folder, std::u16string_view name)
{
    std::u16string out(folder);
    if (!folder.empty() && !IsPathSeparator(folder.back())) {
        std::size_t sep = LastSeparator(folder);
        out.push_back(sep == std::u16string_view::npos ? u'\\' : folder[sep]);
    }
    // The folder side already supplies the separator, so one at the front of the name is dropped:
    // "a/" and "\b" give "a/b".
    if (!folder.empty() && !name.empty() && IsPathSeparator(name.front())) name.remove_prefix(1);
    out.append(name);
    return out;
}

std::optional<std::u16string> EmbeddedFileName(std::u16string_view stored)
{
    std::u16string_view name = StoredFileName(stored);
    if (name.empty() || name == u"." || name == u"..") return std::nullopt;
    return std::u16string(name);
}

std::filesystem::path ToOsPath(std::u16string_view stored)
{
    // Only the two drive characters go, so "C:a" becomes the relative "a".
    if (HasDrive(stored)) stored.remove_prefix(2);
    std::u16string text(stored);
    for (char16_t& c : text) {
        if (c == u'\\') c = u'/';
    }
    return std::filesystem::path(Utf16ToUtf8(text));
}

std::u16string FromOsPath(const std::filesystem::path& path)
{
    return Utf8ToUtf16(path.native());
}

}  // namespace vn::win
