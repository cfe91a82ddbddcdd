#pragma once
#include <cstdint>

class interThreadQue;
class my_output_stream;

// A sender that writes its message only once the queue has room (more than
// 1000 free bytes), so that frequent changes cost one message when it is
// finally served. Used on the queue's writer thread only.
class QueClient {
public:
    QueClient() = default;
    QueClient(const QueClient&) = delete;
    QueClient& operator=(const QueClient&) = delete;
    // Leaves the waiting list of its queue when still queued.
    virtual ~QueClient();

    // Writes one complete message, header included, through a stream that
    // adds no header of its own.
    virtual void WriteMessage(my_output_stream& stream) = 0;

    bool IsQueued() const noexcept { return queued != 0; }

private:
    friend class interThreadQue;
    QueClient* next_waiting = nullptr;
    uint8_t queued = 0;
    interThreadQue* waiting_on = nullptr;  // the queue whose list holds it
};
