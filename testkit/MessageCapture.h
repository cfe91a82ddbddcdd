#pragma once
// Test helper: while alive, catches every message box of the process
// instead of printing it, and answers with a chosen button.
//
//   vn::testkit::MessageCapture boxes;
//   code_that_complains();
//   EXPECT_EQ(boxes.Count(), 1u);
//   EXPECT_EQ(boxes.Last().text, u"...");

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"

namespace vn::testkit {

struct CapturedMessage {
    std::u16string text;
    std::u16string title;
    std::uint32_t type = 0;
    vn::win::MessageIcon Icon() const { return vn::win::IconOf(type); }
};

class MessageCapture final : public vn::win::MessageSink {
public:
    explicit MessageCapture(int answer = vn::win::IDOK);
    ~MessageCapture() override;
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    int Show(const vn::win::MessageBoxRequest& request) noexcept override;

    std::size_t Count() const;
    std::vector<CapturedMessage> Messages() const;
    // The latest message; an empty one when none was caught.
    CapturedMessage Last() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<CapturedMessage> messages_;
    vn::win::MessageSink* previous_ = nullptr;
    int answer_;
};

}  // namespace vn::testkit
