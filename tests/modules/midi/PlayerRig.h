#pragma once
// A "MIDI Player" in the headless engine with its file in a folder of its
// own, its MIDI collected at absolute sample times, and the messages it
// shows.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FourCharCode.h"
#include "modules/midi/ug_midi_player.h"
#include "platform/win/Utf8.h"
#include "testkit/MidiRig.h"
#include "testkit/TempFolder.h"

namespace player_test {

using vn::testkit::TimedMessage;

struct PlayerSettings {
    const char16_t* tempo = u"12";  // volts: 120 bpm
    bool loop = false;
    bool ignore_tempo = false;
    float rate = 44100.0f;
    const char16_t* name = u"song";
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PlayerRig {
public:
    explicit PlayerRig(const std::vector<uint8_t>& file, const PlayerSettings& s = {}) : rig_(s.rate, 512)
    {
        WriteFile(folder_ / "song.mid", file);
        rig_.Harness().Host().data_folder = folder_.Path().u16string() + u"/";
        player_ = rig_.Add(new ug_midi_player());
        rig_.CollectMidi(player_, ug_midi_player::PN_MIDI_OUT);
        rig_.SetValue(player_, ug_midi_player::PN_FILE_NAME, s.name);
        rig_.SetValue(player_, ug_midi_player::PN_TEMPO, s.tempo);
        rig_.SetValue(player_, ug_midi_player::PN_LOOP_MODE, s.loop ? u"1" : u"0");
        rig_.SetValue(player_, ug_midi_player::PN_IGNORE_TEMPO, s.ignore_tempo ? u"1" : u"0");
        rig_.Start();
    }

    std::vector<TimedMessage> Run(int frames, const std::vector<int>& blocks = {512})
    {
        return rig_.Run(frames, {}, blocks);
    }
    // The texts of the message boxes shown so far (title, " : ", text).
    std::vector<std::string> Messages()
    {
        for (const GuiMessage& m : rig_.Harness().TakeGuiMessages()) {
            // Payload: int32 count, the UTF-16 text, int32 box type.
            if (m.id != MakeFourCC("mbox") || m.payload.size() < 8) continue;
            int32_t count = 0;
            std::memcpy(&count, m.payload.data(), 4);
            if (count < 0 || m.payload.size() < 8 + 2 * static_cast<size_t>(count)) continue;
            std::u16string text(static_cast<size_t>(count), u'\0');
            std::memcpy(text.data(), m.payload.data() + 4, text.size() * 2);
            messages_.push_back(vn::win::Utf16ToUtf8(text));
        }
        return messages_;
    }
    bool Halted() { return rig_.Harness().Master().IsHalted(); }
    ug_midi_player* Player() const { return player_; }
    vn::testkit::MidiRig& Rig() { return rig_; }
    const vn::testkit::TempFolder& Folder() const { return folder_; }

private:
    vn::testkit::TempFolder folder_;
    vn::testkit::MidiRig rig_;
    ug_midi_player* player_ = nullptr;
    std::vector<std::string> messages_;
};

// All Notes Off on the 16 channels at one time, as a load sends it.
inline std::vector<TimedMessage> AllNotesOff(uint32_t time)
{
    std::vector<TimedMessage> out;
    for (uint8_t c = 0; c < 16; ++c) out.push_back({time, {static_cast<uint8_t>(0xB0 + c), 0x7B, 0x00}});
    return out;
}

// The note messages (0x80..0xEF) among the messages.
inline std::vector<TimedMessage> ChannelMessages(const std::vector<TimedMessage>& all)
{
    std::vector<TimedMessage> out;
    for (const TimedMessage& m : all)
        if (!m.bytes.empty() && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0 && (m.bytes[0] & 0xF0) != 0xB0)
            out.push_back(m);
    return out;
}

inline int CountOf(const std::vector<TimedMessage>& all, uint8_t status)
{
    int n = 0;
    for (const TimedMessage& m : all) n += !m.bytes.empty() && m.bytes[0] == status;
    return n;
}

}  // namespace player_test
