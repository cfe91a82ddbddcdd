/*
 * Keeps a pitch for each key, starting from equal temperament, and updates it from tuning
 * messages. ProcessTuningSysex finds where the entries lie and checks their bytes, SetEntry
 * decodes and stores each one, and OnTuningChange tells the derived class about real changes.
 */
#include "engine/hasMidiTuning.h"

#include <cstddef>

namespace {
constexpr int32_t kNoChange = 0x1FFFFF;  // 7F 7F 7F
// 128 * 128: two data bytes of seven bits hold the fraction.
constexpr int kUnitsPerSemitone = 16384;
}  // namespace

hasMidiTuning::hasMidiTuning() noexcept
{
    for (int k = 0; k < kMidiKeyCount; ++k) tuning_table_[static_cast<std::size_t>(k)] = k * kUnitsPerSemitone;
}

void hasMidiTuning::OnTuningChange(uint32_t, int, int32_t) {}

int32_t hasMidiTuning::GetKeyPitchRaw(int key) const noexcept
{
    if (key < 0 || key >= kMidiKeyCount) return key * kUnitsPerSemitone;
    return tuning_table_[static_cast<std::size_t>(key)];
}

void hasMidiTuning::SetEntry(uint32_t time, int key, const uint8_t* three)
{
    // 3C 40 00 gives (60 * 128 + 64) * 128 + 0 = 991232, which is 60.5 semitones.
    const int32_t value = (three[0] * 128 + three[1]) * 128 + three[2];
    if (value == kNoChange || value == tuning_table_[static_cast<std::size_t>(key)]) return;
    tuning_table_[static_cast<std::size_t>(key)] = value;
    OnTuningChange(time, key, value);
}

void hasMidiTuning::ProcessTuningSysex(uint32_t time, const uint8_t* bytes, int length)
{
    // The sub-ID at index 4 is read below, so five bytes are the minimum.
    if (!bytes || length < 5) return;
    auto data_bytes = [&](int at, int n) {
        if (at < 0 || at + n > length) return false;
        for (int i = 0; i < n; ++i)
            if (bytes[at + i] & 0x80) return false;
        return true;
    };

    int start = 0;
    int count = 0;
    bool keyed = false;
    switch (bytes[4]) {
    case 1:
        start = 22;
        count = kMidiKeyCount;
        break;
    case 4:
        // One byte later than in case 1, for the bank.
        start = 23;
        count = kMidiKeyCount;
        break;
    case 2:
    case 7: {
        const int count_at = bytes[4] == 2 ? 6 : 7;
        if (!data_bytes(count_at, 1)) return;
        count = bytes[count_at];
        start = count_at + 1;
        keyed = true;
        break;
    }
    default:
        return;
    }

    const int entry_bytes = keyed ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        const int at = start + i * entry_bytes;
        // Entries before the faulty one have been applied and stay so.
        if (!data_bytes(at, entry_bytes)) return;
        const int key = keyed ? bytes[at] : i;  // a data byte: always below 128
        // A keyed entry starts with its key, so its pitch lies one byte further on.
        SetEntry(time, key, bytes + at + (keyed ? 1 : 0));
    }
}
