/*
 * Streams a message's bytes straight into a queue and commits them on Send.
 */
#include "engine/my_msg_que_output_stream.h"

#include "engine/FourCharCode.h"
#include "engine/InterThreadQueBase.h"

my_msg_que_output_stream::my_msg_que_output_stream(InterThreadQueBase& queue, int32_t handle, const char* id)
    : queue_(queue)
{
    // Handle before id, because the header is laid out in that order.
    if (id) {
        *this << handle;
        *this << MakeFourCC(id);
    }
}

void my_msg_que_output_stream::Write(const void* bytes, int count)
{
    queue_.Push(count, bytes);
}

void my_msg_que_output_stream::Send()
{
    queue_.Commit();
}
