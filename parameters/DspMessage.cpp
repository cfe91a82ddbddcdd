/*
 * Gathers the fields in a byte vector first, because the payload's length has to go into the queue
 * ahead of the payload.
 */
#include "parameters/DspMessage.h"

#include "engine/my_msg_que_output_stream.h"

DspMessage& DspMessage::Bytes(const void* data, int32_t size)
{
    if (size > 0 && data != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_payload.insert(m_payload.end(), bytes, bytes + size);
    }
    return *this;
}

DspMessage& DspMessage::QueueString(std::u16string_view text)
{
    Int32(static_cast<int32_t>(text.size()));
    // The prefix counts units but Bytes takes bytes: a text of 3 units stores 3, then 6 bytes.
    return Bytes(text.data(), static_cast<int32_t>(text.size() * 2));
}

void DspMessage::Post(InterThreadQueBase& queue, int32_t handle, const char* id) const
{
    my_msg_que_output_stream stream(queue, handle, id);
    stream << static_cast<int32_t>(m_payload.size());
    if (!m_payload.empty()) stream.Write(m_payload.data(), static_cast<int>(m_payload.size()));
    stream.Send();
}
