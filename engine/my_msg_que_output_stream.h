#pragma once
#include <cstdint>

#include "engine/my_output_stream.h"

class InterThreadQueBase;

// Writes one message into a queue. With an id the constructor writes the
// header's target handle and id; the sender then writes the int32 payload
// length, the payload, and calls Send. Without an id nothing is written first
// (for senders that write their own header, such as QueClient).
// Only the queue's writer thread may use it.
class my_msg_que_output_stream : public my_output_stream {
public:
    my_msg_que_output_stream(InterThreadQueBase& queue, int32_t handle, const char* id);

    void Write(const void* bytes, int count) override;
    // Makes the message visible to the reader (commits the queue).
    void Send();

private:
    InterThreadQueBase& queue_;
};
