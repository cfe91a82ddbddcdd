// Each library of module_plugins loads through the real registry from the
// build tree and describes its one module as published: name, unique ID,
// SDK version, flags, entry and panel part, and every pin's direction,
// datatype, default, list and flags.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PinTypes.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info_Plugin.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/ModuleRig.h"
#include "vn_sdk/ModuleInterface.h"

namespace {

// The table below fills this by position, so the order of the fields is part of its format. The
// trailing defaults let a row leave out what it does not use.
struct Pin {
    std::u16string name;
    int direction;
    int datatype;
    std::u16string default_text;
    // For a list pin this holds the choices. For some audio pins it holds a range instead, such as
    // "10,0,10,0".
    std::u16string list = u"";
    bool linear = false;   // IO_LINEAR_INPUT
    bool setting = false;  // published as DR_SETTING: an input the host cannot automate
    // The defaulted comparison covers all fields, so a field added here is compared at once and
    // has to be filled in by DescribedPins() too.
    bool operator==(const Pin&) const = default;
};

// GoogleTest finds this through the type of its argument and uses it when a comparison of pin
// vectors fails. It has to stay in the same namespace as Pin.
void PrintTo(const Pin& p, std::ostream* os)
{
    *os << CString(p.name).ToUtf8() << " dir " << p.direction << " type " << p.datatype << " default \""
        << CString(p.default_text).ToUtf8() << "\" list \"" << CString(p.list).ToUtf8() << "\" linear " << p.linear
        << " setting " << p.setting;
}

// A row holds what one library should say about itself. The test looks the module up by id and
// checks the remaining fields against the registry's answer.
struct Library {
    const char* file;
    const char16_t* id;
    const char16_t* name;
    // The two legacy rows expect 0 here.
    int sdk_version;
    // Legacy rows expect HasCurrentEntry() to be false, and their panel field is not checked.
    bool legacy;
    bool panel;
    std::vector<Pin> pins;
    // This comes last and has a default, so that only the rows that expect processing flags need
    // to name them.
    int dsp_flags = 0;
};

constexpr int IN = DR_IN, OUT = DR_OUT, AUDIO = DT_FSAMPLE, CHOICE = DT_ENUM, NUMBER = DT_FLOAT, MIDI = DT_MIDI,
              TEXT = DT_TEXT, YES_NO = DT_BOOL;
const char16_t* const kChannels = u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
const char16_t* const kSelections = u"A,B,A+B,Off";
// Both converters from volts to a panel value use this list, so a change here alters the
// expectation for both.
const char16_t* const kMethods = u"Start,End,Start/End,All";
// Lists too long to spell out here are checked on their own.
const char16_t* const kLongList = u"*";
// The pitch converter and the economy mode module share this list.
const char16_t* const kModes = u"Step,Realtime,Block/Status,Block/Stream";
const char16_t* const kWaves = u"Sine,Tri,Peak,Dip,Hump,Noise";
const char16_t* const kOnOff = u"OFF,ON";

// The note echoes' pins: five for each of the eight echoes between the
// common ones.
std::vector<Pin> NoteEchoPins()
{
    // The order is the published pin order: five common pins, five for each echo and four more at
    // the end, 49 in all. NoteEchoListsHoldTheirItems addresses pins by these positions.
    std::vector<Pin> pins = {{u"MIDI In", IN, MIDI, u""},
                             {u"Channel(1-16)", IN, CHOICE, u"0", kChannels},
                             {u"Note Range:Low", IN, CHOICE, u"-1", kLongList},
                             {u"Note Range:High", IN, CHOICE, u"-1", kLongList},
                             {u"Tempo/BPM Reference", IN, AUDIO, u"120.00", u"240,30,240,30"}};
    // The pins of echo k start at index 5 * k: echo 1 has 5 to 9 and echo 8 has 40 to 44.
    for (int k = 1; k <= 8; ++k) {
        // The number is made as a single digit, which works for echoes up to 9.
        const std::u16string n(1, static_cast<char16_t>(u'0' + k));
        pins.push_back({n + u": Time (Beats)", IN, AUDIO, u"0.00", u"8,0,8,0"});
        pins.push_back({n + u": Velocity%", IN, CHOICE, u"100", kLongList});
        pins.push_back({n + u": Transpose (+/-48)", IN, CHOICE, u"-256", kLongList});
        pins.push_back({n + u": Channel", IN, CHOICE, u"0", kChannels});
        pins.push_back({u"MIDI Note Dly " + n, OUT, MIDI, u""});
    }
    // The closing four take the indexes 45 to 48, so the shutdown list checked further down is pin
    // 46.
    pins.push_back({u"Feedback (last defined note)", IN, AUDIO, u"0.00"});
    pins.push_back({u"Feedback Shutdown(vel)", IN, CHOICE, u"1", kLongList});
    pins.push_back({u"Active", IN, CHOICE, u"0", u"OFF,ON"});
    pins.push_back({u"Reset/Panic", IN, AUDIO, u"0", u"10,0,10,0"});
    return pins;
}

// The order of the rows is free, but their number must equal the number of libraries built. A new
// library therefore needs a row here before the description test passes again.
const std::vector<Library> kLibraries = {
    {"zq_rescaler.vnm",
     u"Bramwick Rescaler v2.0",
     u"zq:Rescaler2",
     2230,
     false,
     false,
     {{u"Input", IN, AUDIO, u"0"},
      {u"Output", OUT, AUDIO, u"0"},
      {u"In Low", IN, NUMBER, u"-5"},
      {u"In High", IN, NUMBER, u"5"},
      {u"Out Low", IN, NUMBER, u"0"},
      {u"Out High", IN, NUMBER, u"10"}}},
    {"JQ_CURVOX.vnp",
     u"XW-JQ Curvox",
     u"XW-JQ Curvox",
     0,
     true,
     false,
     {{u"input", IN, AUDIO, u"0"}, {u"limit", IN, AUDIO, u"5"}, {u"output", OUT, AUDIO, u""}}},
    {"yq_sleeper.vnm",
     u"YQ_Sleeper",
     u"Sleeper",
     2100,
     false,
     false,
     {{u"Input", IN, AUDIO, u"0"}, {u"Wake", IN, AUDIO, u"0"}, {u"Output", OUT, AUDIO, u""}}},
    {"qj_chorus_driver.vnm",
     u"Chorus_Driver2a_QJ2004",
     u"QJ_Chorus_Driver2",
     2230,
     false,
     true,
     {{u"Pitch", IN, AUDIO, u"5.000"},
      {u"Sync", IN, AUDIO, u"0.0"},
      {u"Waveform1", IN, CHOICE, u"0", kWaves},
      {u"Waveform2", IN, CHOICE, u"0", kWaves},
      {u"Phase1: +/-10*", IN, AUDIO, u"0.0"},
      {u"Phase2: +/-10*", IN, AUDIO, u"0.0"},
      {u"Out 1", OUT, AUDIO, u""},
      {u"Out 2", OUT, AUDIO, u""},
      {u"PitchMod Accuracy", IN, CHOICE, u"1", u"Low,High"},
      {u"Pitch Volt Mode", IN, CHOICE, u"0", u"Oct,Khz,Hz"},
      {u"Active", IN, CHOICE, u"1", kOnOff}}},
    {"qj_2v_chorus.vnm",
     u"2V_Chorus_QJ2003_Pro",
     u"QJ_2V_Chorus2",
     2230,
     false,
     true,
     {{u"Audio_In", IN, AUDIO, u"0", u"", true},
      {u"Pre_Dly1", IN, AUDIO, u"0.010"},
      {u"Pre_Dly2", IN, AUDIO, u"0.020"},
      {u"Mod_1 +/-5", IN, AUDIO, u"-5.0", u"5,-5,5,-5"},
      {u"Mod_2", IN, AUDIO, u"-5.0", u"5,-5,5,-5"},
      {u"Mod Depth(ms:100)", IN, AUDIO, u"4", u"100,0,100,0"},
      {u"FBK (Cho1) +/-10", IN, AUDIO, u"0", u"10,-10,10,-10"},
      {u"Cho_Out1", OUT, AUDIO, u""},
      {u"Cho_Out2", OUT, AUDIO, u""},
      {u"Max Pre Delay(s)", IN, CHOICE, u"4", u"10.800=0,5.300,2.600,1.200,0.500,0.200,0.050", false, true},
      {u"FBK Mode", IN, CHOICE, u"1", u"PreDly,Chorus"},
      {u"Active", IN, CHOICE, u"1", kOnOff},
      {u"Pre_Dly Mode", IN, CHOICE, u"0", u"Time(s),Time(ms)"}}},
    {"qj_delay_damp.vnm",
     u"FAST_Delay_Lpf_Lne_QJ2003",
     u"QJ_Delay_Damp",
     2230,
     false,
     true,
     {{u"Audio_In", IN, AUDIO, u"0", u"", true},
      {u"Delay_Time", IN, AUDIO, u"1.000"},
      {u"Fbk +/-10", IN, AUDIO, u"0.000", u"10,-10,10,-10"},
      {u"Damping 0-10", IN, AUDIO, u"0.0", u"10,0,10,0"},
      {u"Mode", IN, CHOICE, u"1", u"Static Time,Modulated Time"},
      {u"Active", IN, CHOICE, u"0", kOnOff},
      {u"Dly_Out", OUT, AUDIO, u""},
      {u"Max Delay(s)", IN, CHOICE, u"2",
       u"10.920=0,5.460,2.730,1.360,0.680,0.340,0.170,0.085 (4096sm),0.040 (2048sm),0.020 (1024sm),"
       u"0.010 (512sm),0.005 (256sm)",
       false, true},
      {u"Time Mode", IN, CHOICE, u"0", u"Time(s),Time(ms),Samples"}}},
    {"qj_pitch_volt_to_time.vnm",
     u"Pitch_Volt_to_Time_QJ2004",
     u"QJ_Pitch_Volt_to_Time(s)",
     2230,
     false,
     true,
     {{u"Pitch: (+/-30)", IN, AUDIO, u""}, {u"Time(s)", OUT, AUDIO, u""}, {u"Mode", IN, CHOICE, u"1", kModes}}},
    {"qj_economy_mode.vnm",
     u"Option_Signal_Conversion_Economy_Mode_QJ2005",
     u"QJ_Economy_Mode",
     2230,
     false,
     true,
     {{u"Signal_In", IN, AUDIO, u""}, {u"Signal_Out", OUT, AUDIO, u""}, {u"Mode", IN, CHOICE, u"1", kModes}}},
    {"qj_dual_in_volume.vnm",
     u"ST_Lev_Adj_QJ2003",
     u"QJ_Dual_In_Volume",
     2230,
     false,
     true,
     {{u"Audio_A", IN, AUDIO, u"0", u"", true},
      {u"Audio_B", IN, AUDIO, u"0", u"", true},
      {u"Level:(10=100%)", IN, AUDIO, u"10.00"},
      {u"Out_A", OUT, AUDIO, u""},
      {u"Out_B", OUT, AUDIO, u""},
      {u"Swap Outputs", IN, CHOICE, u"0", u"Inline,Swap"},
      {u"Volume Mode", IN, CHOICE, u"0", u"Linear,Analogue"}}},
    {"qj_host_bpm_plus.vnm",
     u"HOST_BPM_PLAY_QJ2003a",
     u"QJ_Host_BPM_Plus",
     2230,
     false,
     true,
     {{u"Tempo/BPM Out", OUT, AUDIO, u""}, {u"Play Status", OUT, AUDIO, u""}}},
    {"qj_midi_all_to_one.vnm",
     u"Midi_All_Channels_to_One_QJ2006",
     u"QJ_Midi_All_to_One",
     2230,
     false,
     true,
     {{u"MIDI In", IN, MIDI, u""},
      {u"Output Channel (1-16)", IN, CHOICE, u"0", kChannels},
      {u"Midi Out", OUT, MIDI, u""}}},
    {"zt_midi_ab_switch.vnm",
     u"ZT_MIDI-AB-Switch1->2 1.2+",
     u"ZT_MIDI-AB-Switch1->2",
     2230,
     false,
     false,
     {{u"MIDI In", IN, MIDI, u""},
      {u"Select", IN, CHOICE, u"0", kSelections},
      {u"MIDI Out A", OUT, MIDI, u""},
      {u"MIDI Out B", OUT, MIDI, u""}}},
    {"zt_midi_2to1_switch.vnp",
     u"mivosta MIDI 2->1 A/B Switch",
     u"MIDI 2->1 A/B Switch",
     0,
     true,
     false,
     {{u"MIDI In A", IN, MIDI, u""},
      {u"MIDI In B", IN, MIDI, u""},
      {u"Select", IN, CHOICE, u"0", kSelections},
      {u"MIDI Out", OUT, MIDI, u""}}},
    {"zt_midimunger.vnm",
     u"ZT_MIDIMunger 1.2+",
     u"ZT_MIDIMunger",
     2230,
     false,
     false,
     {{u"MIDI In", IN, MIDI, u""},
      {u"MIDI Out", OUT, MIDI, u""},
      {u"Rule Source", IN, CHOICE, u"0", u"Text Entry,File"},
      {u"File", IN, TEXT, u"rulefile.txt", u"txt"},
      {u"Rule 1", IN, TEXT, u""},
      {u"Rule 2", IN, TEXT, u""},
      {u"Rule 3", IN, TEXT, u""},
      {u"Rule 4", IN, TEXT, u""},
      {u"Rule 5", IN, TEXT, u""},
      {u"Rule 6", IN, TEXT, u""},
      {u"Rule 7", IN, TEXT, u""},
      {u"Rule 8", IN, TEXT, u""},
      {u"Rule 9", IN, TEXT, u""},
      {u"Rule 10", IN, TEXT, u""}}},
    {"qj_midi_note_delay8.vnm", u"Midi_Trans_Note_Dly_x8_QJ2005", u"QJ_Midi_Trans_Note_Dly_x8", 2230, false, true,
     NoteEchoPins()},
    {"qj_note_mem_unison.vnm",
     u"NOTE_MEM_UNISON_PLUS_QJ2005",
     u"QJ_Note_Mem_Hold_Unison2",
     2230,
     false,
     true,
     {{u"MIDI In", IN, MIDI, u""},
      {u"MIDI Out>", OUT, MIDI, u""},
      {u"Memory Mode (Mono)", IN, CHOICE, u"0", u"Lowest,Highest,Last Note,Off"},
      {u"Velocity Mode (Mono)", IN, CHOICE, u"0", u"Original Note,Last Note On, Last Note Off, Constant"},
      {u"Mono Mode", IN, CHOICE, u"0", u"On=1,Off=0"},
      {u"Channel(1-16)", IN, CHOICE, u"0", kChannels},
      {u"Note Hold", IN, CHOICE, u"0", kOnOff},
      {u"Voices in Unison", IN, CHOICE, u"1", u"1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
      {u"Volume Adjust Mode", IN, CHOICE, u"0", u"Peak,Energy,Off"},
      {u"Volume Adjust", OUT, AUDIO, u""},
      {u"Mono Mode:Midi_to_CV>", OUT, CHOICE, u"1", u"On=1,Off=0"},
      {u">Arp_Status", IN, CHOICE, u"0", u"Arp_Off,Arp_On"},
      {u"VN Voicing System", IN, CHOICE, u"0", u"New(Restricted),Original(Old)"},
      {u"Reset/Panic", IN, AUDIO, u"0", u"10,0,10,0"},
      {u"Unison Note Spread (ms)", IN, AUDIO, u"0", u"250,0,250,0"}}},
    // Panel pins (IO_UI_COMMUNICATION) are described from the document's
    // side: their directions turn round. The text-pair converter adds all
    // its pins at run time.
    {"qrx_gt2gt.vnm", u"QRX GuiText2GuiText", u"QRX GuiText2GuiText", 2230, false, true, {}},
    {"qrx_gt2v.vnm",
     u"QRX GuiText2Volts",
     u"QRX GuiText2Volts",
     2230,
     false,
     true,
     {{u"GUI 2 DSP", OUT, NUMBER, u""},
      {u"Text", OUT, TEXT, u""},
      {u"Volts", OUT, AUDIO, u""},
      {u"Feedback", OUT, YES_NO, u"", u"", false, true}}},
    {"qrx_v2gl.vnm",
     u"QRX Volts2GuiList",
     u"QRX Volts2GuiList",
     2230,
     false,
     true,
     {{u"DSP 2 GUI - Out", OUT, NUMBER, u""},
      {u"DSP 2 GUI - In", OUT, NUMBER, u""},
      {u"Volts", IN, AUDIO, u""},
      {u"List", IN, CHOICE, u""},
      {u"Sampling Method", IN, CHOICE, u"1", kMethods, false, true},
      {u"Sampling Rate (Hz)", IN, NUMBER, u"40", u"", false, true},
      {u"Rounding Mode", OUT, CHOICE, u"0", u"Truncate=0,Round Off,Round Up", false, true},
      {u"Choose by ", OUT, CHOICE, u"0", u"Value,Index", false, true},
      {u"Check For Valid Choice", OUT, YES_NO, u"1", u"", false, true}},
     vn::sdk::kProcessingFlagBarrier},
    {"qrx_v2gt.vnm",
     u"QRX Volts2GuiText",
     u"QRX Volts2GuiText",
     2230,
     false,
     true,
     {{u"DSP 2 GUI - Out", OUT, NUMBER, u""},
      {u"DSP 2 GUI - In", OUT, NUMBER, u""},
      {u"Volts", IN, AUDIO, u""},
      {u"Text", IN, TEXT, u""},
      {u"Sampling Method", OUT, CHOICE, u"1", kMethods, false, true},
      {u"Sample Rate (Hz)", OUT, NUMBER, u"40", u"", false, true}},
     vn::sdk::kProcessingFlagBarrier},
    {"zt_wavefileinfo.vnm",
     u"mivosta ZT_WaveFileInfo module ",
     u"ZT_WaveFileInfo",
     2230,
     false,
     true,
     {{u"Wave File", IN, TEXT, u"", u"wav"},
      {u"File Name", IN, TEXT, u""},
      {u"File Path", IN, TEXT, u""},
      {u"File Length (bytes)", IN, NUMBER, u""},
      {u"Bit Resolution", IN, NUMBER, u""},
      {u"Sample Rate", IN, NUMBER, u""},
      {u"Channels", IN, NUMBER, u""},
      {u"Sample Frames", IN, NUMBER, u""},
      {u"Play Length (ms)", IN, NUMBER, u""},
      {u"Loop Start (sampleframe)", IN, NUMBER, u""},
      {u"Loop end (sampleframe)", IN, NUMBER, u""},
      {u"File Open Staus", IN, TEXT, u""}}},
};

std::vector<Pin> DescribedPins(const Module_Info& info)
{
    std::vector<Pin> pins;
    // The pins are collected in the order the registry lists them, and the tests compare them with
    // the table position by position. Two flag bits are reduced to the booleans of Pin, and other
    // flags are left out of the comparison.
    for (const auto& [key, pin] : info.DspPins())
        pins.push_back({pin->GetName(nullptr).str(), pin->GetDirection(nullptr), pin->GetDatatype(nullptr),
                        pin->GetDefault(nullptr).str(), pin->GetEnumList(nullptr).str(),
                        (pin->Flags() & IO_LINEAR_INPUT) != 0, (pin->Flags() & IO_NO_AUTOMATION) != 0});
    return pins;
}

// The library's own answer to makeModule for a panel part (closed again).
bool MakesPanelPart(const std::string& file)
{
    // RTLD_NOW resolves the library's symbols at once, so an unresolved one makes the open fail
    // here and not at a later call. A library that does not open gives false, the same answer as
    // one without a panel part.
    void* handle = ::dlopen(vn::testkit::BuiltModuleLibrary(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool made = false;
    // Without the exported function there is nothing to ask, and the answer stays false.
    if (auto make = reinterpret_cast<vn::sdk::MakeModuleExport>(::dlsym(handle, vn::sdk::kMakeModuleExport))) {
        // A null result means the library has no panel part. That is the expected answer for rows
        // whose panel field is false.
        if (auto* block = static_cast<vn::sdk::GuiEntryBlock*>(make(0, vn::sdk::kGuiPart, nullptr, nullptr))) {
            // The magic number is read before the close call, as the block must not be used after
            // it.
            made = block->magic == vn::sdk::kGuiMagic;
            // The panel part is closed while the library is still loaded, because the dispatcher's
            // code lives in it.
            block->dispatcher(block, vn::sdk::GUI_CLOSE, 0, 0, nullptr, 0.0f);
        }
        // Only module 0 exists.
        EXPECT_EQ(make(1, vn::sdk::kProcessingPart, nullptr, nullptr), nullptr) << file;
    }
    ::dlclose(handle);
    // The answer is a plain bool, so it outlives the unloaded library.
    return made;
}

}  // namespace

TEST(ModuleLibraryDescriptions, EachLibraryDescribesItsModuleAsPublished)
{
    // The registry has to know the libraries before the lookups by id below can find them.
    vn::testkit::RegisterBuiltModuleLibraries();
    // Every library the build makes is in the table.
    EXPECT_EQ(vn::testkit::BuiltModuleLibraries().size(), kLibraries.size());
    for (const Library& l : kLibraries) {
        SCOPED_TRACE(l.file);
        // The cast gives null both for an unknown id and for a module that does not come from a
        // library, so the single check that follows covers both. As it is an ASSERT, it ends the
        // test and the later rows are not looked at.
        auto* info = dynamic_cast<Module_Info_Plugin*>(LookupModuleInfo(l.id));
        ASSERT_NE(info, nullptr);
        // If the description failed, the registry's own account of the problem is printed with the
        // failure.
        EXPECT_TRUE(info->IsDescribed()) << info->Problem().ToUtf8();
        EXPECT_EQ(info->GetName(), l.name);
        // The file name is compared as the full path in the build tree, with forward slashes. This
        // also shows that the module came from that file and not from another copy.
        EXPECT_EQ(info->GetFileName(), CString::FromUtf8(vn::testkit::BuiltModuleLibrary(l.file).generic_string()));
        EXPECT_EQ(info->GetSdkVersion(), l.sdk_version);
        EXPECT_EQ(info->HasCurrentEntry(), !l.legacy);
        EXPECT_EQ(info->GetDspFlags(), l.dsp_flags);
        // The wording is not fixed by the table; the text just has to be there.
        EXPECT_FALSE(info->GetAboutText().IsEmpty());
        std::vector<Pin> pins = DescribedPins(*info);
        // Lists marked in the table as too long are replaced by the same mark on the described
        // side, so that the rest of the pin can still be compared. The loop stops at the shorter
        // of the two vectors, and a difference in length is left for the comparison that follows
        // to report.
        for (size_t i = 0; i < pins.size() && i < l.pins.size(); ++i)
            if (l.pins[i].list == kLongList) pins[i].list = kLongList;
        EXPECT_EQ(pins, l.pins);
        // The panel question goes through the makeModule export, so it is put only to libraries
        // with the current entry.
        if (!l.legacy) {
            EXPECT_EQ(MakesPanelPart(l.file), l.panel);
        }
        // A processing object is made through the registry.
        std::unique_ptr<ug_base> made(info->CreateDspObject());
        // The unique_ptr owns the object, which is destroyed at the end of each pass, before the
        // next library's turn.
        EXPECT_NE(made, nullptr);
    }
}

// The note echoes' long lists, item by item where the published text fixes
// them (blanks and tabs between groups are the lists' own and left out).
TEST(ModuleLibraryDescriptions, NoteEchoListsHoldTheirItems)
{
    // Registering here as well lets this test run on its own, without the one above.
    vn::testkit::RegisterBuiltModuleLibraries();
    auto* info = dynamic_cast<Module_Info_Plugin*>(LookupModuleInfo(u"Midi_Trans_Note_Dly_x8_QJ2005"));
    ASSERT_NE(info, nullptr);
    const std::vector<Pin> pins = DescribedPins(*info);
    // 5 + 8 * 5 + 4 makes 49. The check comes first because the code below indexes pins up to 46
    // without looking at the size.
    ASSERT_EQ(pins.size(), 49u);
    // This splits a pin's list at the commas and drops blanks and tabs, including those inside an
    // item, so "C 4" would read as "C4".
    const auto items = [&](size_t pin) {
        std::vector<std::string> out;
        std::string item;
        // The added comma closes the last item, which would otherwise stay in the buffer. An empty
        // list therefore gives one empty item and not none.
        for (char c : CString(pins[pin].list).ToUtf8() + ",") {
            if (c == ',') {
                out.push_back(item);
                item.clear();
            } else if (c != ' ' && c != '\t') {
                item += c;
            }
        }
        return out;
    };
    // The count covers the whole list, while at names a few positions with the text expected
    // there. Entries between them are checked only through the count.
    struct Expected {
        size_t pin;
        size_t count;
        std::vector<std::pair<size_t, std::string>> at;
    };
    // Pin 2 has "Off" and then the notes 0 to 127, so item i is note i - 1: item 61 is note 60,
    // C4. Pin 6 counts from 0 to 200. Pin 7 has the 97 steps from -48 to 48 with "OFF" between -1
    // and 0, hence 98 items with 0 at 49. Pin 46 runs from 1 to 127.
    const Expected kLists[] = {
        {2, 129, {{0, "Off=-1"}, {1, "C-1=0"}, {2, "C#-1"}, {13, "C0=12"}, {61, "C4"}, {128, "G9"}}},
        {6, 201, {{0, "0=0"}, {1, "1"}, {200, "200"}}},
        {7, 98, {{0, "-48=-48"}, {47, "-1"}, {48, "OFF=-256"}, {49, "0=0"}, {97, "48"}}},
        {46, 127, {{0, "1=1"}, {126, "127"}}},
    };
    for (const Expected& e : kLists) {
        SCOPED_TRACE(e.pin);
        const std::vector<std::string> got = items(e.pin);
        // The count must be right before the loop below indexes the items, so a mismatch ends the
        // test here.
        ASSERT_EQ(got.size(), e.count);
        for (const auto& [i, text] : e.at) EXPECT_EQ(got[i], text) << i;
    }
    // The upper end of the note range offers the same list as the lower end, so comparing the raw
    // texts is enough to check it.
    EXPECT_EQ(pins[3].list, pins[2].list);
}
