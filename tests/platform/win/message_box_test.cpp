/*
 * Checks where a message box request goes: to the default sink, which writes one line to standard
 * error, or to a sink that has been put in its place. The first two tests capture standard error
 * to see the line's form and how long text is cut. The capture test nests two replacements and
 * leaves them in reverse order. The threaded test swaps sinks while workers keep showing messages,
 * and relies on counts taken straight after each swap.
 */
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

#include "testkit/MessageCapture.h"

namespace {
using namespace vn::win;
using vn::testkit::MessageCapture;

TEST(MessageBox, DefaultSinkWritesTitleIconAndTextToStandardError)
{
    struct Case {
        std::uint32_t type;
        std::u16string_view title;
        const char* line;
    };
    const Case cases[] = {
        {MB_OK, u"", "[message box, none] Save Disabled by plugin\n"},
        {MB_ICONERROR, u"Synth", "[message box, error] Synth: Save Disabled by plugin\n"},
        {MB_OK | MB_ICONEXCLAMATION, u"t", "[message box, warning] t: Save Disabled by plugin\n"},
        {MB_ICONINFORMATION, u"t", "[message box, information] t: Save Disabled by plugin\n"},
        {MB_ICONQUESTION, u"t", "[message box, question] t: Save Disabled by plugin\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        int answer = ShowMessageBox(u"Save Disabled by plugin", c.title, c.type);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(answer, IDOK);
    }
}

TEST(MessageBox, DefaultSinkCutsLongTextWithoutSplittingACharacter)
{
    // 5000 characters make 10000 bytes, well past the 4096 the whole line may take, so a cut is
    // certain.
    std::u16string text(5000, u'\u00e9');  // two UTF-8 bytes each
    testing::internal::CaptureStderr();
    ShowMessageBox(text, u"", MB_OK);
    std::string line = testing::internal::GetCapturedStderr();
    ASSERT_LE(line.size(), 4096u);
    ASSERT_EQ(line.back(), '\n');
    std::string body = line.substr(std::string("[message box, none] ").size());
    body.pop_back();
    // The body holds nothing but two-byte characters. An even length with the lead byte 0xC3
    // second from the end shows that the cut fell between two of them.
    EXPECT_EQ(body.size() % 2, 0u);
    EXPECT_EQ(static_cast<unsigned char>(body[body.size() - 2]), 0xC3u);
}

TEST(MessageBox, CaptureTakesMessagesAndAnswersAndRestoresThePreviousSink)
{
    {
        MessageCapture outer;
        ShowMessageBox(u"first", u"A", MB_ICONSTOP);
        {
            MessageCapture inner(IDCANCEL);
            EXPECT_EQ(ShowMessageBox(u"second", u"B", MB_OKCANCEL), IDCANCEL);
            ASSERT_EQ(inner.Count(), 1u);
            EXPECT_EQ(inner.Last().text, u"second");
        }
        // The inner capture is gone here, so the outer one receives this message and gives its own
        // answer, IDOK, instead of IDCANCEL.
        EXPECT_EQ(ShowMessageBox(u"third"), IDOK);
        auto all = outer.Messages();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].text, u"first");
        EXPECT_EQ(all[0].title, u"A");
        EXPECT_EQ(all[0].Icon(), MessageIcon::Error);
        EXPECT_EQ(all[1].text, u"third");
    }
    testing::internal::CaptureStderr();
    ShowMessageBox(u"back to the default");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("back to the default"), std::string::npos);
}

struct CountingSink final : MessageSink {
    // Atomic because four workers may be inside Show of the same sink at once.
    std::atomic<int> count{0};
    int Show(const MessageBoxRequest&) noexcept override
    {
        ++count;
        return IDOK;
    }
};

TEST(MessageBoxThreads, SwappedOutSinkGetsNoFurtherCallsOnceTheSwapReturns)
{
    std::atomic<bool> stop{false};
    std::atomic<int> shown{0};
    constexpr int kRounds = 200;
    // Made at full size at once: an atomic member can be neither copied nor moved, and the sinks'
    // addresses must hold while workers use them.
    std::vector<CountingSink> sinks(kRounds);
    std::vector<int> countAtSwap(kRounds, 0);
    // Set before the workers start, so that no message of theirs reaches a sink outside the
    // vector, which would break the total below.
    SetMessageSink(&sinks[0]);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                ShowMessageBox(u"from a worker");
                ++shown;
            }
        });
    }
    for (int i = 1; i < kRounds; ++i) {
        std::this_thread::yield();
        MessageSink* previous = SetMessageSink(&sinks[i]);
        EXPECT_EQ(previous, &sinks[i - 1]);
        // Read as soon as the swap returns. A worker still inside the old sink, or entering it
        // later, would raise its count above this figure and fail the comparison after the join.
        countAtSwap[i - 1] = sinks[i - 1].count.load();
    }
    stop = true;
    for (auto& t : threads) t.join();
    // Takes the last sink out before the vector that holds it is destroyed.
    EXPECT_EQ(SetMessageSink(nullptr), &sinks[kRounds - 1]);
    countAtSwap[kRounds - 1] = sinks[kRounds - 1].count.load();
    int total = 0;
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(sinks[i].count.load(), countAtSwap[i]) << "sink " << i << " was called after its swap";
        total += sinks[i].count.load();
    }
    // Each worker call adds one to shown and should reach exactly one sink, so a message lost or
    // delivered twice during a swap makes the sums differ.
    EXPECT_EQ(total, shown.load());
}

}  // namespace
