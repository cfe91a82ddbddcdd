#pragma once
#include <cstdint>

class my_input_stream;

// The reading side's receiver of complete messages.
class interThreadQueUser {
public:
    // Reader thread. The stream holds exactly the message's payload; whatever
    // the receiver leaves unread is discarded afterwards.
    virtual void OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream) = 0;

protected:
    ~interThreadQueUser() = default;
};
