#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>

class CString;
class MpBlob;

// Writer of message payloads. Encodings are little-endian without padding:
// numbers as in memory, texts as a QueueString (int32 count of UTF-16 units,
// then the units), blobs as int32 size and the bytes.
class my_output_stream {
public:
    my_output_stream() = default;
    my_output_stream(const my_output_stream&) = delete;
    my_output_stream& operator=(const my_output_stream&) = delete;
    virtual ~my_output_stream() = default;

    virtual void Write(const void* bytes, int count) = 0;

    // Numbers and byte flags: their bytes as in memory (bool is one byte).
    template <class T>
    requires std::is_arithmetic_v<T> my_output_stream& operator<<(T value)
    {
        Write(&value, static_cast<int>(sizeof value));
        return *this;
    }

    void WriteWString(std::u16string_view text);
    void WriteCString(const CString& text);
    void WriteBlob(const MpBlob& blob);

    // Bytes a QueueString of this text takes in a payload.
    static int QueueStringBytes(std::u16string_view text) noexcept { return 4 + 2 * static_cast<int>(text.size()); }
};
