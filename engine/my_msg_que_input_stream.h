#pragma once

#include "engine/my_input_stream.h"

class InterThreadQueBase;

// Reads the payload of one message from a queue (the ring or the side queue).
// It is given the payload's length and never pops past it, so a receiver
// cannot eat into the next message. Reader thread only.
class my_msg_que_input_stream : public my_input_stream {
public:
    my_msg_que_input_stream(InterThreadQueBase& queue, int length) noexcept;

    bool Read(void* bytes, int count) override;
    int Remaining() const override { return remaining_; }

private:
    InterThreadQueBase& queue_;
    int remaining_;
};
