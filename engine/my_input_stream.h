#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

class CString;
class MpBlob;

// Reader of message payloads (encodings as in my_output_stream). A read that
// asks for more than the payload holds gets zeros for the missing part and
// marks the stream failed; it never reads past the payload.
class my_input_stream {
public:
    my_input_stream() = default;
    my_input_stream(const my_input_stream&) = delete;
    my_input_stream& operator=(const my_input_stream&) = delete;
    virtual ~my_input_stream() = default;

    // Reads count bytes; false (and the rest of out zeroed) when fewer remain.
    virtual bool Read(void* bytes, int count) = 0;
    // Bytes left in the payload.
    virtual int Remaining() const = 0;

    template <class T>
    requires std::is_arithmetic_v<T> my_input_stream& operator>>(T& value)
    {
        if (!Read(&value, static_cast<int>(sizeof value))) failed_ = true;
        return *this;
    }

    // A QueueString. A count that is negative or larger than the payload
    // gives an empty text and marks the stream failed.
    bool ReadWString(std::u16string& text);
    bool ReadString(CString& text);
    // int32 size, then that many bytes; a bad size gives an empty blob.
    bool ReadBlob(MpBlob& blob);

    bool Failed() const noexcept { return failed_; }

protected:
    bool failed_ = false;
};
