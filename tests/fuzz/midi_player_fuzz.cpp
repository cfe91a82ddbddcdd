// "MIDI Player" on any bytes as its file: the first byte chooses loop mode,
// tempo changes and the host's block size, the rest is the file, served from
// memory. The reader must refuse or read it, and playback must stay inside
// it and end, for a second of engine time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ug_vst_out.h"
#include "modules/midi/MidiFileImage.h"
#include "modules/midi/ug_midi_player.h"
#include "testkit/EngineHarness.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vn::fuzz::QuietMessages();
    if (size < 1) return 0;
    const uint8_t options = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    // The reader alone.
    (void)MidiFileImageFromBytes(file, u"fuzz", u"player");

    // Playback in the engine.
    EngineHarness h(44100.0f, 512);
    h.Host().data_folder = u"/nonexistent-vn-fuzz/";
    h.Host().embedded_files[u"fuzz.mid"] = file;
    auto* player = h.Add(new ug_midi_player());
    h.AddVstOut(0);
    h.Connect(player, ug_midi_player::PN_MIDI_OUT, h.VstOut(), ug_vst_out::PN_MIDI_IN);
    h.SetValue(player, ug_midi_player::PN_FILE_NAME, u"fuzz");
    h.SetValue(player, ug_midi_player::PN_LOOP_MODE, (options & 1) ? u"1" : u"0");
    h.SetValue(player, ug_midi_player::PN_IGNORE_TEMPO, (options & 2) ? u"1" : u"0");
    h.SetValue(player, ug_midi_player::PN_TEMPO, (options & 4) ? u"30" : u"12");
    h.Start();
    const int block = 1 + (options >> 3) * 37;
    AudioChannels none;
    std::vector<HostMidiMessage> midi;
    for (int done = 0; done < 44100; done += block) {
        h.ProcessBlock(none, none, block, {}, &midi);
        midi.clear();
    }
    return 0;
}
