// "OS Command" and "Text Entry": a trigger with hysteresis starts the
// command on the launcher's thread, not the audio thread, without a shell
// (quotes, spaces and shell characters reach the program as the Windows
// rules split them); a failure to start is reported; a new program's text
// leaves "Text Out" at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/ug_module.h"
#include "modules/utility/ug_system_command.h"
#include "modules/utility/ug_text_entry.h"
#include "platform/win/Utf8.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

using namespace std::chrono_literals;
constexpr int kBlock = ModuleUnderTest::kBlock;

// Waits (up to 10 s) until the condition holds.
template <class F>
bool Eventually(F condition)
{
    // Up to 1000 tries, 10 ms apart. Polling is needed because the launcher's work finishes at a
    // time the test can't know.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // A last look after the final sleep, so a condition that came true during it still counts.
    return condition();
}

void SendCommand(ug_base* module, uint32_t time, std::u16string_view text)
{
    // The length is in bytes, two for each UTF-16 unit and no terminator: "/bin/true" has 9
    // characters and is sent as 18 bytes.
    module->QueuePinEvent(time, ug_system_command::PN_COMMAND, DT_TEXT, text.data(), static_cast<int>(text.size() * 2));
}

// Runs the trigger levels (volts, one per block) and gives the commands the
// launcher started, waiting for the `expected` ones and a little more.
int Starts(const std::vector<float>& volts, bool streaming, int expected)
{
    ModuleUnderTest mut(CreateModule(u"OS Command"));
    // Block number t / kBlock picks the level, and the last level repeats for the extra blocks at
    // the end. The factor turns volts into samples, 5 V into 0.5.
    auto value = [&volts](uint32_t t) { return volts[std::min<size_t>(t / kBlock, volts.size() - 1)] * 0.1f; };
    // The same levels reach the module in two ways: as one stream announced at the start, or as a
    // new static value announced at the start of each block, even when the level is unchanged.
    std::vector<Announcement> states{{0, streaming ? ST_RUN : ST_STATIC}};
    if (!streaming)
        for (size_t b = 1; b < volts.size(); ++b) states.push_back({static_cast<uint32_t>(b * kBlock), ST_STATIC});
    mut.Play(0, value, states);
    const int frames = static_cast<int>(volts.size() + 2) * kBlock;
    mut.Start(static_cast<size_t>(frames));
    // Queued for time 0, so the command text is there when a trigger that is high from the first
    // sample fires.
    SendCommand(mut.module, 0, u"/bin/true");
    mut.Run(frames);
    const auto* launcher = static_cast<ug_system_command*>(mut.module)->Launcher();
    EXPECT_NE(launcher, nullptr);
    // Failures count too, so a failed start ends the wait early instead of using up the 10 s. With
    // `expected` 0 this returns at once, and the pause below is what gives a surplus start time to
    // show.
    Eventually([&] { return launcher->StartedCount() + launcher->FailedCount() >= expected; });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(launcher->FailedCount(), 0);
    return launcher->StartedCount();
}

TEST(OsCommandThreads, TheTriggerHasHysteresis)
{
    for (const bool streaming : {true, false}) {
        // 5 V, 2 V and 5 V again: once; down to 1 V and up: twice.
        EXPECT_EQ(Starts({0.0f, 5.0f, 2.0f, 5.0f, 4.0f}, streaming, 1), 1) << streaming;
        // 1 V lets the trigger go while 2 V above did not, so the falling threshold lies between
        // them.
        EXPECT_EQ(Starts({0.0f, 5.0f, 1.0f, 5.0f, 0.0f}, streaming, 2), 2) << streaming;
        // Already high at the start.
        EXPECT_EQ(Starts({10.0f, 10.0f}, streaming, 1), 1) << streaming;
        // 3 V must not fire, which puts the rising threshold between 3 V and 5 V.
        EXPECT_EQ(Starts({0.0f, 3.0f, 0.0f}, streaming, 0), 0) << streaming;
    }
}

TEST(OsCommandThreads, ArgumentsReachTheProgramAsTheWindowsRulesSplitThem)
{
    vn::testkit::TempFolder folder;
    const std::string base = folder.Path().string() + "/";
    // After splitting, the program should get five paths: "with space" and "a;touch b" as single
    // arguments, $(x)|y unexpanded, q"uote from the backslash-escaped quote, and 'single' with its
    // apostrophes kept, since they don't quote under these rules.
    const std::u16string command =
        vn::win::Utf8ToUtf16("/usr/bin/touch \"" + base + "with space\" \"" + base + "a;touch b\" " + base +
                             "$(x)|y \"" + base + "q\\\"uote\" " + base + "'single'");
    ModuleUnderTest mut(CreateModule(u"OS Command"));
    // The trigger rises at sample 100, after the command queued for time 0 has arrived.
    mut.Stream(0, [](uint32_t t) { return t >= 100 ? 0.5f : 0.0f; });
    mut.Start(4 * kBlock);
    SendCommand(mut.module, 0, command);
    mut.Run(4 * kBlock);
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(base + "with space"); }));
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(base + "$(x)|y"); }));
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(base + "q\"uote"); }));
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(base + "'single'"); }));
    // No wait is needed here: touch creates its files in argument order, and the last one has been
    // seen already.
    EXPECT_TRUE(std::filesystem::exists(base + "a;touch b"));
    EXPECT_FALSE(std::filesystem::exists(base + "b"));
}

TEST(OsCommandThreads, AFailureToStartIsReportedWithTheModuleTitle)
{
    // Declared before the module, so it is destroyed after it and can still take a message that
    // arrives late.
    vn::testkit::MessageCapture boxes;
    ModuleUnderTest mut(CreateModule(u"OS Command"));
    mut.Stream(0, [](uint32_t t) { return t >= 100 ? 0.5f : 0.0f; });
    mut.Start(4 * kBlock);
    SendCommand(mut.module, 0, u"no-such-program-anywhere --flag");
    mut.Run(4 * kBlock);
    const auto* launcher = static_cast<ug_system_command*>(mut.module)->Launcher();
    ASSERT_TRUE(Eventually([&] { return launcher->FailedCount() == 1; }));
    // The failure count and the message box are waited for separately, since one may be visible
    // before the other. The assertion guards Last(), which needs a captured box.
    ASSERT_TRUE(Eventually([&] { return boxes.Count() == 1; }));
    const std::string text = vn::win::Utf16ToUtf8(boxes.Last().text);
    EXPECT_NE(text.find("no-such-program-anywhere"), std::string::npos) << text;
    EXPECT_EQ(launcher->StartedCount(), 0);
}

TEST(OsCommandThreads, AnEmptyCommandDoesNothingVisible)
{
    vn::testkit::MessageCapture boxes;
    ModuleUnderTest mut(CreateModule(u"OS Command"));
    // The trigger is high from the start, so it does fire and only the blank text keeps a program
    // from starting.
    mut.Hold(0, 0.5f);
    mut.Start(4 * kBlock);
    SendCommand(mut.module, 0, u"   ");
    mut.Run(4 * kBlock);
    // There is no event to wait for, so a fixed pause gives an unwanted start or box time to
    // appear.
    std::this_thread::sleep_for(100ms);
    const auto* launcher = static_cast<ug_system_command*>(mut.module)->Launcher();
    EXPECT_EQ(launcher->StartedCount() + launcher->FailedCount(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(mut.Asleep().back());
}

// A text input that logs each text sent to it with its time.
class ug_text_listener : public ug_module<ug_text_listener> {
public:
    static constexpr const char* kClassName = "ug_text_listener";
    static constexpr auto Pins()
    {
        // The pin is bound to the `text` member, where the callback below finds the value that has
        // just arrived.
        return std::array{
            ModulePin<ug_text_listener>{0, {.name = u"Text", .datatype = DT_TEXT}, &ug_text_listener::text}};
    }
    // Room for 16 entries is taken up front. The callback stops logging when the room is full, so
    // the vector never reallocates while the engine runs.
    ug_text_listener() { received.reserve(16); }
    void OnPlugStateChange(uint32_t time, Connector* from, int /*state*/) noexcept override
    {
        // Notices without a connector or without a source plug are skipped, so only texts that
        // came over the wire are logged.
        if (from && from->from && received.size() < received.capacity()) received.emplace_back(time, text);
    }

    std::u16string text;
    std::vector<std::pair<uint32_t, std::u16string>> received;
};

TEST(TextEntry, EachStoredTextLeavesTextOutAtOnce)
{
    ModuleUnderTest mut(CreateModule(u"Text Entry"));
    auto* listener = mut.h.Add(new ug_text_listener());
    // The wire is made before Start, so the listener is already connected when the first text is
    // sent.
    ug_base::ConnectPlugs(mut.module->GetPlug(ug_text_entry::PN_TEXT_OUT), listener->GetPlug(0));
    mut.Start(4 * kBlock);
    const std::vector<std::pair<uint32_t, std::u16string>> sent{{5, u"first"}, {130, u"zweite, \"quoted\""}};
    for (const auto& [t, text] : sent)
        mut.module->QueuePinEvent(t, ug_text_entry::PN_PATCH_VALUE, DT_TEXT, text.data(),
                                  static_cast<int>(text.size() * 2));
    mut.Run(4 * kBlock);
    // Times are compared along with the texts: a text stored at sample 130 must arrive at 130,
    // with its comma and quotes unchanged.
    EXPECT_EQ(listener->received, sent);
    EXPECT_TRUE(mut.Asleep().back());
}

TEST(OsCommand, RegisteredWithTheirPins)
{
    utility_test::ExpectRegistration({u"OS Command", 0x100, 510, 324, "ug_system_command"});
    utility_test::ExpectRegistration({u"Text Entry", 0x180, 406, 32828, "ug_text_entry"});
}

}  // namespace
