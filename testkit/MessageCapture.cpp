/*
 * Installs itself as the message sink and keeps a copy of each request under a mutex, so boxes may
 * come from several threads.
 */
#include "testkit/MessageCapture.h"

namespace vn::testkit {

MessageCapture::MessageCapture(int answer) : answer_(answer)
{
    // The earlier sink is put back by the destructor, so nested captures must end in reverse
    // order.
    previous_ = vn::win::SetMessageSink(this);
}

MessageCapture::~MessageCapture()
{
    vn::win::SetMessageSink(previous_);
}

int MessageCapture::Show(const vn::win::MessageBoxRequest& request) noexcept
{
    try {
        std::lock_guard lock(mutex_);
        messages_.push_back({std::u16string(request.text), std::u16string(request.title), request.type});
    } catch (...) {}
    return answer_;
}

std::size_t MessageCapture::Count() const
{
    std::lock_guard lock(mutex_);
    return messages_.size();
}

std::vector<CapturedMessage> MessageCapture::Messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

CapturedMessage MessageCapture::Last() const
{
    std::lock_guard lock(mutex_);
    return messages_.empty() ? CapturedMessage{} : messages_.back();
}

void MessageCapture::Clear()
{
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace vn::testkit
