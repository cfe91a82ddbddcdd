/*
 * Checks that the module found under the name MIDI Automator creates a document object of class
 * CMidiAutomator, and that its engine object, wired between MIDI input and output, lets neither
 * message through.
 */
#include <gtest/gtest.h>

#include "document/CUG.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "parameters/CMidiAutomator.h"
#include "parameters/ug_midi_automator.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"

namespace {

TEST(MidiAutomator, LoadsUnderItsOwnClassAndDropsItsMidi)
{
    Module_Info* info = LookupModuleInfo(CString(u"MIDI Automator"));
    ASSERT_NE(info, nullptr);
    std::unique_ptr<CUG> doc(info->CreateDocObject());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->GetRuntimeClass()->m_lpszClassName, "CMidiAutomator");

    EngineHarness h;
    auto* automator = h.Add(new ug_midi_automator());
    auto* in = h.AddVstIn(0);
    auto* out = h.AddVstOut(0);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, automator, 1);
    h.Connect(automator, 2, out, ug_vst_out::PN_MIDI_IN);
    h.Start();
    AudioChannels none;
    std::vector<HostMidiMessage> midi;
    // A controller at frame 0 and a note-on at frame 1 show that both kinds of message are held
    // back.
    h.ProcessBlock(none, none, 64, {{0, {0xB0, 7, 100}}, {1, {0x90, 60, 100}}}, &midi);
    EXPECT_TRUE(midi.empty());
}

}  // namespace
