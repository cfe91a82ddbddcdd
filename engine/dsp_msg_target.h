#pragma once
#include <cstdint>

class my_input_stream;

// Base of every audio-side object that a message from the GUI thread can
// address by its object handle.
class dsp_msg_target {
public:
    dsp_msg_target() = default;
    dsp_msg_target(const dsp_msg_target&) = delete;
    dsp_msg_target& operator=(const dsp_msg_target&) = delete;
    virtual ~dsp_msg_target() = default;

    // Audio thread. One message of the given four-character id; the stream
    // holds exactly its payload. The base reads nothing.
    virtual void ReceiveMessage(int /*id*/, my_input_stream& /*stream*/) {}

    // Set when the object is registered with the audio master.
    int32_t handle = -1;
};
