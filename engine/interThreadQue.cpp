#include "engine/interThreadQue.h"

#include "engine/QueClient.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_msg_que_input_stream.h"
#include "engine/my_msg_que_output_stream.h"

QueClient::~QueClient()
{
    if (waiting_on) waiting_on->RemoveWaiting(this);
}

interThreadQue::interThreadQue(int ring_size) : ring_(ring_size) {}

interThreadQue::~interThreadQue()
{
    ClearWaiting();
}

void interThreadQue::Push(int count, const void* bytes)
{
    if (count <= 0) return;
    if (!InFifoMode()) {
        overflow_.Push(count, bytes);
        return;
    }
    const int free = ring_.FreeSpace();
    if (free >= count) {
        ring_.Push(count, bytes);
        return;
    }
    // The part that fits waits unpublished in the ring; the pump publishes it
    // together with the rest once that has moved over.
    SetFifoMode(false);
    const auto* src = static_cast<const uint8_t*>(bytes);
    ring_.Push(free, src);
    overflow_.Push(count - free, src + free);
}

void interThreadQue::Pop(int count, void* out)
{
    ring_.Pop(count, out);
}

void interThreadQue::Commit()
{
    if (InFifoMode()) ring_.Commit();
}

bool interThreadQue::IsEmpty() const
{
    return ring_.IsEmpty() && overflow_.IsEmpty();
}

int interThreadQue::ReadableBytes() const
{
    return ring_.ReadableBytes() + overflow_.ReadableBytes();
}

void interThreadQue::Reset()
{
    ring_.Reset();
    overflow_.Reset();
    side_.Reset();
    SetFifoMode(true);
    pending_ = false;
    msg_handle_ = msg_id_ = msg_length_ = 0;
    ClearWaiting();
}

void interThreadQue::ScheduleClient(QueClient* client, bool now)
{
    if (!client) return;
    if (now) {
        // A client written now leaves the list, or a later pump would send it
        // again and a later schedule would link it twice.
        if (client->queued) RemoveWaiting(client);
        WriteClient(client);
        return;
    }
    if (client->queued) return;
    client->queued = 1;
    client->waiting_on = this;
    client->next_waiting = nullptr;
    if (wait_tail_)
        wait_tail_->next_waiting = client;
    else
        wait_head_ = client;
    wait_tail_ = client;
}

void interThreadQue::WriteClient(QueClient* client)
{
    my_msg_que_output_stream stream(*this, 0, nullptr);
    client->WriteMessage(stream);
    Commit();
}

void interThreadQue::RemoveWaiting(QueClient* client) noexcept
{
    QueClient* before = nullptr;
    for (QueClient* c = wait_head_; c; before = c, c = c->next_waiting) {
        if (c != client) continue;
        if (before)
            before->next_waiting = c->next_waiting;
        else
            wait_head_ = c->next_waiting;
        if (wait_tail_ == c) wait_tail_ = before;
        break;
    }
    MarkUnqueued(client);
}

void interThreadQue::ClearWaiting() noexcept
{
    // Clients keep no stale queued flag, or they could never be scheduled again.
    while (QueClient* c = wait_head_) {
        wait_head_ = c->next_waiting;
        MarkUnqueued(c);
    }
    wait_tail_ = nullptr;
}

void interThreadQue::MarkUnqueued(QueClient* client) noexcept
{
    client->next_waiting = nullptr;
    client->queued = 0;
    client->waiting_on = nullptr;
}

void interThreadQue::Pump()
{
    // The usual case, checked before any set-up: nothing held back.
    if (InFifoMode() && !wait_head_) return;
    if (!InFifoMode()) {
        overflow_.MoveToFifo(ring_);
        ring_.Commit();
        if (overflow_.IsEmpty()) SetFifoMode(true);
        return;
    }
    QueClient* const last = wait_tail_;
    while (wait_head_ && InFifoMode() && ring_.FreeSpace() > kClientMinFreeBytes) {
        QueClient* c = wait_head_;
        wait_head_ = c->next_waiting;
        if (!wait_head_) wait_tail_ = nullptr;
        MarkUnqueued(c);
        WriteClient(c);
        if (c == last) break;
    }
}

void interThreadQue::Dispatch(InterThreadQueBase& source, interThreadQueUser& user) noexcept
{
    my_msg_que_input_stream stream(source, msg_length_);
    try {
        user.OnQueMessage(msg_handle_, msg_id_, stream);
    } catch (...) {
        // A receiver's failure loses its own message only.
    }
    const int unread = stream.Remaining();
    if (&source == &ring_)
        ring_.Skip(unread);
    else
        side_.Skip(unread);
}

void interThreadQue::DispatchMessages(interThreadQueUser& user) noexcept
{
    for (;;) {
        if (!pending_) {
            if (ring_.ReadableBytes() < kHeaderBytes) return;
            int32_t header[3];
            ring_.Pop(kHeaderBytes, header);
            msg_handle_ = header[0];
            msg_id_ = header[1];
            msg_length_ = header[2];
            if (msg_length_ < 0) {
                // Only a faulty writer produces this; what follows cannot be
                // framed, so the published bytes are dropped.
                ring_.Skip(ring_.ReadableBytes());
                msg_handle_ = msg_id_ = msg_length_ = 0;
                return;
            }
            pending_ = true;
        }
        if (msg_length_ < ring_.Capacity()) {
            if (ring_.ReadableBytes() < msg_length_) return;
            pending_ = false;
            Dispatch(ring_, user);
            continue;
        }
        // Longer than the ring: collect it in the side queue as it arrives.
        try {
            while (side_.ReadableBytes() < msg_length_ && ring_.MoveTo(side_, msg_length_) > 0) {}
        } catch (...) {
            return;  // no memory for the side queue now; try again next call
        }
        if (side_.ReadableBytes() < msg_length_) return;
        pending_ = false;
        Dispatch(side_, user);
        side_.Reset();
    }
}
