#pragma once
// Handles: small integers that name document objects and patch parameters
// across the thread boundary (messages carry the handle, not a pointer).

#include <cstdint>

class my_input_stream;

inline constexpr int HANDLE_NONE = -1;     // no handle assigned yet
inline constexpr int HANDLE_REMOVED = -2;  // taken out of its handle map

class UniqueSnowflake {
public:
    virtual ~UniqueSnowflake() = default;

    int GetHandle() const { return handle_; }
    // Stores a handle as read from an archive; no map is touched.
    void SetHandle(int handle) { handle_ = handle; }

private:
    std::int32_t handle_ = HANDLE_NONE;
};

// An object that receives messages from the audio side by its handle.
class ui_msg_target : public UniqueSnowflake {
public:
    // A message with a four-character id whose payload can be read from the
    // stream. The base reads nothing, so the payload is skipped. GUI thread.
    virtual void ReceiveMessage(int id, my_input_stream& stream);
};
