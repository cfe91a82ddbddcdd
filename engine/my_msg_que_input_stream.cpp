/*
 * Serves payload reads from a queue while counting down the bytes that still belong to the
 * message.
 */
#include "engine/my_msg_que_input_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/InterThreadQueBase.h"

my_msg_que_input_stream::my_msg_que_input_stream(InterThreadQueBase& queue, int length) noexcept
    : queue_(queue), remaining_(std::max(length, 0))
{}

bool my_msg_que_input_stream::Read(void* bytes, int count)
{
    if (count <= 0) return true;
    const int n = std::min(count, remaining_);
    auto* out = static_cast<unsigned char*>(bytes);
    // n never exceeds remaining_, so a short read pops just this payload's bytes.
    queue_.Pop(n, out);
    remaining_ -= n;
    if (n < count) {
        std::memset(out + n, 0, static_cast<size_t>(count - n));
        failed_ = true;
        return false;
    }
    return true;
}
