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

struct Pin {
    std::u16string name;
    int direction;
    int datatype;
    std::u16string default_text;
    std::u16string list = u"";
    bool linear = false;   // IO_LINEAR_INPUT
    bool setting = false;  // published as DR_SETTING: an input the host cannot automate
    bool operator==(const Pin&) const = default;
};

void PrintTo(const Pin& p, std::ostream* os)
{
    *os << CString(p.name).ToUtf8() << " dir " << p.direction << " type " << p.datatype << " default \""
        << CString(p.default_text).ToUtf8() << "\" list \"" << CString(p.list).ToUtf8() << "\" linear " << p.linear
        << " setting " << p.setting;
}

struct Library {
    const char* file;
    const char16_t* id;
    const char16_t* name;
    int sdk_version;
    bool legacy;
    bool panel;
    std::vector<Pin> pins;
};

constexpr int IN = DR_IN, OUT = DR_OUT, AUDIO = DT_FSAMPLE, CHOICE = DT_ENUM, NUMBER = DT_FLOAT;
const char16_t* const kModes = u"Step,Realtime,Block/Status,Block/Stream";
const char16_t* const kWaves = u"Sine,Tri,Peak,Dip,Hump,Noise";
const char16_t* const kOnOff = u"OFF,ON";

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
};

std::vector<Pin> DescribedPins(const Module_Info& info)
{
    std::vector<Pin> pins;
    for (const auto& [key, pin] : info.DspPins())
        pins.push_back({pin->GetName(nullptr).str(), pin->GetDirection(nullptr), pin->GetDatatype(nullptr),
                        pin->GetDefault(nullptr).str(), pin->GetEnumList(nullptr).str(),
                        (pin->Flags() & IO_LINEAR_INPUT) != 0, (pin->Flags() & IO_NO_AUTOMATION) != 0});
    return pins;
}

// The library's own answer to makeModule for a panel part (closed again).
bool MakesPanelPart(const std::string& file)
{
    void* handle = ::dlopen(vn::testkit::BuiltModuleLibrary(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool made = false;
    if (auto make = reinterpret_cast<vn::sdk::MakeModuleExport>(::dlsym(handle, vn::sdk::kMakeModuleExport))) {
        if (auto* block = static_cast<vn::sdk::GuiEntryBlock*>(make(0, vn::sdk::kGuiPart, nullptr, nullptr))) {
            made = block->magic == vn::sdk::kGuiMagic;
            block->dispatcher(block, vn::sdk::GUI_CLOSE, 0, 0, nullptr, 0.0f);
        }
        // Only module 0 exists.
        EXPECT_EQ(make(1, vn::sdk::kProcessingPart, nullptr, nullptr), nullptr) << file;
    }
    ::dlclose(handle);
    return made;
}

}  // namespace

TEST(ModuleLibraryDescriptions, EachLibraryDescribesItsModuleAsPublished)
{
    vn::testkit::RegisterBuiltModuleLibraries();
    // Every library the build makes is in the table.
    EXPECT_EQ(vn::testkit::BuiltModuleLibraries().size(), kLibraries.size());
    for (const Library& l : kLibraries) {
        SCOPED_TRACE(l.file);
        auto* info = dynamic_cast<Module_Info_Plugin*>(LookupModuleInfo(l.id));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsDescribed()) << info->Problem().ToUtf8();
        EXPECT_EQ(info->GetName(), l.name);
        EXPECT_EQ(info->GetFileName(), CString::FromUtf8(vn::testkit::BuiltModuleLibrary(l.file).generic_string()));
        EXPECT_EQ(info->GetSdkVersion(), l.sdk_version);
        EXPECT_EQ(info->HasCurrentEntry(), !l.legacy);
        EXPECT_EQ(info->GetDspFlags(), 0);
        EXPECT_FALSE(info->GetAboutText().IsEmpty());
        EXPECT_EQ(DescribedPins(*info), l.pins);
        if (!l.legacy) {
            EXPECT_EQ(MakesPanelPart(l.file), l.panel);
        }
        // A processing object is made through the registry.
        std::unique_ptr<ug_base> made(info->CreateDspObject());
        EXPECT_NE(made, nullptr);
    }
}
