#pragma once
// Raw field blocks of the hosted plug-in's parameters for GUI clients: a
// value's bytes, or a text's UTF-16 units, copied onto the heap for the
// caller to free. A text's block carries a terminator that its size does
// not count. Reading a client's block checks its size first.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/text/CString.h"

namespace vst_raw {

inline int32_t TextSize(const CString& text)
{
    return text.GetLength() * static_cast<int32_t>(sizeof(char16_t));
}

inline void Text(const CString& text, void*& data, int32_t& size)
{
    size = TextSize(text);
    const size_t bytes = static_cast<size_t>(size) + sizeof(char16_t);
    data = std::malloc(bytes);
    if (!data) throw std::bad_alloc();
    std::memcpy(data, text.GetString(), bytes);
}

template <class T>
void Value(T value, void*& data, int32_t& size)
{
    size = static_cast<int32_t>(sizeof value);
    data = std::malloc(sizeof value);
    if (!data) throw std::bad_alloc();
    std::memcpy(data, &value, sizeof value);
}

template <class T>
std::optional<T> Read(const void* data, int32_t size)
{
    if (!data || size < static_cast<int32_t>(sizeof(T))) return std::nullopt;
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

inline std::optional<int32_t> ReadInt(const void* data, int32_t size)
{
    return Read<int32_t>(data, size);
}

inline std::optional<float> ReadFloat(const void* data, int32_t size)
{
    return Read<float>(data, size);
}

// A client's text block of size / 2 units; empty for size 0 or no block.
inline CString ReadText(const void* data, int32_t size)
{
    if (!data || size <= 0) return CString();
    std::u16string text(static_cast<size_t>(size) / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
    return CString(std::move(text));
}

}  // namespace vst_raw
