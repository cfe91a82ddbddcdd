/*
 * Feeds tuning messages to hasMidiTuning and checks both the change callbacks and the stored key
 * pitches. Tuning records the callbacks, the builder functions make single-note and bulk messages,
 * and the case table adds damaged and shortened ones. Pitches are integers with 16384 steps to the
 * semitone. Each case starts with a new Tuning, so its expected changes are relative to equal
 * temperament.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/hasMidiTuning.h"

namespace {

struct Change {
    uint32_t time;
    int key;
    int32_t value;
    bool operator==(const Change&) const = default;
};

class Tuning : public hasMidiTuning {
public:
    void OnTuningChange(uint32_t time, int key, int32_t value) override { changes.push_back({time, key, value}); }
    void Apply(uint32_t time, const std::vector<uint8_t>& message)
    {
        ProcessTuningSysex(time, message.data(), static_cast<int>(message.size()));
    }
    std::vector<Change> changes;
};

constexpr int32_t Semis(int key)
{
    return key * 16384;
}

// An entry is the key, the semitone, then the high and low 7 bits of the fraction. With a bank the
// sub-ID is 7 instead of 2, and one more byte stands before the program.
std::vector<uint8_t> SingleNote(std::vector<std::vector<uint8_t>> entries, bool with_bank = false)
{
    std::vector<uint8_t> m = {0xF0, 0x7F, 0x00, 0x08, static_cast<uint8_t>(with_bank ? 7 : 2)};
    if (with_bank) m.push_back(0x00);  // bank
    m.push_back(0x00);                 // tuning program
    m.push_back(static_cast<uint8_t>(entries.size()));
    for (auto& e : entries) m.insert(m.end(), e.begin(), e.end());
    m.push_back(0xF7);
    return m;
}

// Builds a dump in which key 60 gets the two given bytes and the other keys keep their
// equal-tempered pitch. Key 61 does so through the no-change mark 7F 7F 7F.
std::vector<uint8_t> BulkDump(bool with_bank, uint8_t b0_for_key60, uint8_t b1_for_key60)
{
    std::vector<uint8_t> m;
    m.reserve(200);
    m.insert(m.end(), {0xF0, 0x7E, 0x00, 0x08, static_cast<uint8_t>(with_bank ? 4 : 1)});
    if (with_bank) m.push_back(0x00);
    m.push_back(0x00);                    // program
    m.insert(m.end(), 16, uint8_t{'A'});  // name
    for (int k = 0; k < 128; ++k) {
        if (k == 60) {
            m.insert(m.end(), {b0_for_key60, b1_for_key60, 0x00});
        } else if (k == 61) {
            m.insert(m.end(), {0x7F, 0x7F, 0x7F});
        } else {
            m.insert(m.end(), {static_cast<uint8_t>(k), 0x00, 0x00});
        }
    }
    m.insert(m.end(), {0x00, 0xF7});  // checksum, end
    return m;
}

// n must not exceed the message size, because resize would then append zeros instead of cutting.
std::vector<uint8_t> Prefix(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(n);
    return bytes;
}

TEST(MidiTuning, StartsEqualTempered)
{
    Tuning t;
    EXPECT_EQ(t.GetKeyPitchRaw(69), 69 * 16384);
    EXPECT_FLOAT_EQ(t.GetKeyPitch(69), 69.0f);
    EXPECT_EQ(t.GetKeyPitchRaw(0), 0);
    EXPECT_EQ(t.GetKeyPitchRaw(127), Semis(127));
    // Keys outside the table answer their equal-tempered pitch.
    EXPECT_EQ(t.GetKeyPitchRaw(128), Semis(128));
    EXPECT_EQ(t.GetKeyPitchRaw(-1), Semis(-1));
}

TEST(MidiTuning, Messages)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> message;
        std::vector<Change> changes;
    };
    // The fraction is high * 128 + low: 0x40 gives 8192, half a semitone, and 0x20 gives 4096. In
    // "several notes" key 11 is set to the pitch it already has, so only key 10 is reported. The
    // shortened dump keeps 22 header bytes (5 + 1 + 16) and 61 entries, which ends it just after
    // key 60. Entries before a bad byte still take effect.
    const std::vector<Case> cases = {
        {"single note to its own pitch changes nothing", SingleNote({{60, 0x3C, 0x00, 0x00}}), {}},
        {"single note a quarter tone up", SingleNote({{60, 0x3C, 0x40, 0x00}}), {{5, 60, Semis(60) + 8192}}},
        {"single note with bank", SingleNote({{61, 0x3D, 0x00, 0x01}}, true), {{5, 61, Semis(61) + 1}}},
        {"several notes", SingleNote({{10, 0x0B, 0, 0}, {11, 0x0B, 0, 0}}), {{5, 10, Semis(11)}}},
        {"7F 7F 7F means no change", SingleNote({{62, 0x7F, 0x7F, 0x7F}}), {}},
        {"bulk dump", BulkDump(false, 0x3C, 0x20), {{5, 60, Semis(60) + 4096}}},
        {"bulk dump with bank", BulkDump(true, 0x3B, 0x00), {{5, 60, Semis(59)}}},
        {"other sub-IDs change nothing", {0xF0, 0x7F, 0x00, 0x08, 0x03, 0x00, 0x01, 60, 0x3D, 0, 0, 0xF7}, {}},
        // Key bytes of 128 and above are status bytes: the message ends there.
        {"key byte 0x80", SingleNote({{0x80, 0x10, 0, 0}, {60, 0x3D, 0, 0}}), {}},
        {"key byte 0xFF after a good entry", SingleNote({{60, 0x3D, 0, 0}, {0xFF, 0x10, 0, 0}}), {{5, 60, Semis(61)}}},
        {"data byte with the high bit", SingleNote({{60, 0x3D, 0x80, 0}}), {}},
        // Counts larger than the message read no byte past it.
        {"count past the end", {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x7F, 60, 0x3D, 0x00, 0x00}, {{5, 60, Semis(61)}}},
        {"entry cut short", {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x01, 60, 0x3D}, {}},
        {"header only", {0xF0, 0x7F, 0x00, 0x08, 0x02}, {}},
        {"too short for a sub-ID", {0xF0, 0x7F, 0x00, 0x08}, {}},
        {"bulk dump cut short", Prefix(BulkDump(false, 0x3D, 0), 22 + 3 * 61), {{5, 60, Semis(61)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tuning t;
        t.Apply(5, c.message);
        EXPECT_EQ(t.changes, c.changes);
        // The callback and the stored table must agree on the new pitch.
        for (const Change& ch : c.changes) EXPECT_EQ(t.GetKeyPitchRaw(ch.key), ch.value);
    }
}

TEST(MidiTuning, NullMessageIsIgnored)
{
    Tuning t;
    // The length claims 100 bytes, so the pointer has to be tested before the length is relied on.
    t.ProcessTuningSysex(0, nullptr, 100);
    EXPECT_TRUE(t.changes.empty());
}

}  // namespace
