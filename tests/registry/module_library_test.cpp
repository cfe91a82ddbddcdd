// Module libraries through the real registry: describing both entries,
// several types per file, every loader error, and one ID in two files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/ug_base.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "registry/Module_Info_Plugin.h"
#include "shell/Startup.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"
#include "tests/registry/ModuleLibraryFixtures.h"

using namespace vn::testkit;
using sdk_fixture::LibraryPath;
using sdk_fixture::PathText;
using sdk_fixture::Register;

namespace {

// A pin as plain values, so that whole lists can be compared in one expectation without looking at
// the registry's own objects.
struct PinSummary {
    std::u16string name;
    int direction;
    int datatype;
    std::u16string default_text;
    bool operator==(const PinSummary&) const = default;
};

// Keeps the order of the record's pin list, so an index into the result is the pin's position in
// the module.
std::vector<PinSummary> DspPins(const Module_Info& info)
{
    std::vector<PinSummary> pins;
    for (const auto& [key, pin] : info.DspPins())
        pins.push_back({pin->GetName(nullptr).str(), pin->GetDirection(nullptr), pin->GetDatatype(nullptr),
                        pin->GetDefault(nullptr).str()});
    return pins;
}

// Looks for a part of the text, because the full messages also name file paths and other details
// that the tests do not fix.
bool AnyMessageHas(const MessageCapture& boxes, std::u16string_view part)
{
    const auto messages = boxes.Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const CapturedMessage& m) { return m.text.find(part) != std::u16string::npos; });
}

class ModuleLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        // Each library problem is told only once per process. Without this reset a test that runs
        // later would wait for messages an earlier one used up.
        ForgetReportedModuleLibraryProblems();
    }
    // A member is built before SetUp() runs, so messages raised by the start-up are captured as
    // well.
    MessageCapture boxes;
};

}  // namespace

TEST_F(ModuleLibrary, CurrentEntryDescribesItsModuleAndItsPins)
{
    // Registering a file that an earlier test already loaded adds nothing and says nothing, so the
    // tests do not depend on their order.
    Register(LibraryPath("vn_sdk_probe.vnm"), CString(u"Fixtures"));
    EXPECT_EQ(boxes.Count(), 0u);
    auto* info = dynamic_cast<Module_Info_Plugin*>(LookupModuleInfo(u"SDK Probe"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsDescribed());
    EXPECT_TRUE(info->HasCurrentEntry());
    EXPECT_EQ(info->GetName(), u"SDK Probe");
    EXPECT_EQ(info->GetGroupName(), u"Fixtures");
    EXPECT_EQ(info->GetAboutText(), u"Notes what reaches it");
    EXPECT_EQ(info->GetSdkVersion(), vn::sdk::kSdkVersion);
    // The record keeps the full path, which the messages about duplicate IDs print.
    EXPECT_EQ(info->GetFileName(), PathText(LibraryPath("vn_sdk_probe.vnm")));
    const std::vector<PinSummary> pins = DspPins(*info);
    // Stops here if the list is short; the comparison below takes an iterator 12 places in.
    ASSERT_GE(pins.size(), 12u);
    // Defaults are text for every datatype, so the double appears as "0.25" and the bool as "1".
    // Audio, MIDI and blob pins have none.
    const std::vector<PinSummary> first{{u"In", DR_IN, DT_FSAMPLE, u""},       {u"Gain", DR_IN, DT_FLOAT, u"2"},
                                        {u"Steps", DR_IN, DT_INT, u"3"},       {u"Mode", DR_IN, DT_ENUM, u"1"},
                                        {u"Flag", DR_IN, DT_BOOL, u"1"},       {u"Ratio", DR_IN, DT_DOUBLE, u"0.25"},
                                        {u"Name", DR_IN, DT_STRING, u"hello"}, {u"Data", DR_IN, DT_BLOB, u""},
                                        {u"MIDI In", DR_IN, DT_MIDI, u""},     {u"Out", DR_OUT, DT_FSAMPLE, u""},
                                        {u"MIDI Out", DR_OUT, DT_MIDI, u""},   {u"Text", DR_OUT, DT_STRING, u""}};
    EXPECT_EQ(std::vector<PinSummary>(pins.begin(), pins.begin() + 12), first);
    // The panel pin and the duplicating input are described too.
    const auto has = [&](std::u16string_view name) {
        return std::any_of(pins.begin(), pins.end(), [&](const PinSummary& p) { return p.name == name; });
    };
    EXPECT_TRUE(has(u"Extra"));
}

TEST_F(ModuleLibrary, LegacyEntryDescribesItsOneModuleThroughItsInstance)
{
    Register(LibraryPath("vn_sdk_legacy_probe.vnp"), CString(u"Fixtures"));
    EXPECT_EQ(boxes.Count(), 0u);
    auto* info = dynamic_cast<Module_Info_Plugin*>(LookupModuleInfo(u"SDK Legacy Probe"));
    ASSERT_NE(info, nullptr);
    // This is what tells the two kinds of library apart in the record.
    EXPECT_FALSE(info->HasCurrentEntry());
    EXPECT_EQ(info->GetName(), u"SDK Legacy Probe");
    EXPECT_EQ(info->GetGroupName(), u"Fixtures");
    const std::vector<PinSummary> pins = DspPins(*info);
    // Guards the indexed reads that follow.
    ASSERT_GE(pins.size(), 6u);
    EXPECT_EQ(pins[1], (PinSummary{u"Gain", DR_IN, DT_FLOAT, u"3"}));
    EXPECT_EQ(pins[2], (PinSummary{u"Name", DR_IN, DT_STRING, u"old"}));
}

TEST_F(ModuleLibrary, OneFileGivesEveryTypeItLists)
{
    // Registered without a group here, unlike the other fixtures.
    Register(LibraryPath("vn_sdk_multi.vnm"));
    EXPECT_EQ(boxes.Count(), 0u);
    for (const char16_t* id : {u"SDK Doubler", u"SDK Halver"}) {
        Module_Info* info = LookupModuleInfo(id);
        ASSERT_NE(info, nullptr) << CString(id).ToUtf8();
        EXPECT_EQ(DspPins(*info).size(), 2u);
    }
}

TEST_F(ModuleLibrary, OneIdInTwoFilesKeepsTheFirstWholeAndNamesBoth)
{
    TempFolder tmp;
    const auto first = LibraryPath("vn_sdk_multi.vnm");
    // A byte-for-byte copy under another path: the registry sees a different file whose IDs are
    // all taken.
    const auto second = tmp.Path() / "copy.vnm";
    std::filesystem::copy_file(first, second);
    Register(first);
    Module_Info* kept = LookupModuleInfo(u"SDK Doubler");
    ASSERT_NE(kept, nullptr);
    // Taken between the two registrations, so equality later means that the second file added no
    // entry.
    const size_t count = ModuleRegistry::Instance().Count();
    Register(second);
    ASSERT_EQ(boxes.Count(), 2u);  // one per module type
    // The refused file is named first and the one that stays second.
    EXPECT_EQ(boxes.Messages()[0].text,
              u"Module FOUND TWICE!, only one loaded\n" + PathText(second).str() + u"\n" + PathText(first).str());
    // The same pointer, entry count and pin count together show that the second file neither
    // replaced the record nor merged its pins into it.
    EXPECT_EQ(LookupModuleInfo(u"SDK Doubler"), kept);
    EXPECT_EQ(ModuleRegistry::Instance().Count(), count);
    EXPECT_EQ(DspPins(*kept).size(), 2u);
    // The same file again is dropped without a word.
    Register(first);
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(ModuleLibrary, EveryLoaderErrorIsToldOnceAndLeavesTheRestWorking)
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // This must be registered before the bad-answers library, which contains a module with the
    // same ID. The registry takes ownership, so the pointer is fetched by look-up.
    registry.RegisterModule(std::make_unique<Module_Info>(CString(u"SDK Clash"), 0, 0, nullptr, nullptr, 0x100));
    Module_Info* builtin = LookupModuleInfo(u"SDK Clash");
    struct Case {
        const char* file;
        const char16_t* told;  // a part of the message
    };
    // One file for each way that loading as a whole can fail, from a missing file to a module list
    // that does not end.
    const Case cases[] = {
        {"vn_sdk_bad_magic.vnm", u"wrong entry block"},
        {"vn_sdk_no_entry.vnm", u"Can't load VN Plugin. (doesn't export 'makeModule()' or 'MP_GetFactory()' function)"},
        {"vn_sdk_throwing.vnm", u"failed while it described its modules"},
        {"vn_sdk_endless.vnm", u"lists more than 256 modules"},
        {"no_such_library.vnm", u"cannot be loaded"},
    };
    for (const Case& c : cases) {
        // Emptied for each file, so a matching message can only come from this one.
        boxes.Clear();
        Register(LibraryPath(c.file));
        EXPECT_TRUE(AnyMessageHas(boxes, c.told)) << c.file;
        // Told once: the same file again says nothing new.
        const size_t told = boxes.Count();
        Register(LibraryPath(c.file));
        EXPECT_EQ(boxes.Count(), told) << c.file;
    }
    EXPECT_EQ(LookupModuleInfo(u"SDK Bad Magic"), nullptr);
    ASSERT_NE(LookupModuleInfo(u"SDK Endless"), nullptr);  // the first of the list stands

    boxes.Clear();
    // One library with several faulty modules: each fault needs a message of its own, and none may
    // stop the modules after it.
    Register(LibraryPath("vn_sdk_bad_answers.vnm"));
    EXPECT_TRUE(AnyMessageHas(boxes, u"its pin list does not end"));
    EXPECT_TRUE(AnyMessageHas(boxes, u"unknown datatype 77"));
    EXPECT_TRUE(AnyMessageHas(boxes, u"gives its module no ID"));
    EXPECT_TRUE(AnyMessageHas(boxes, u"has the ID of a built-in module type"));
    // The SDK catches what a module throws: the engine sees no part, or no pins.
    EXPECT_TRUE(AnyMessageHas(boxes, u"module 5 of the module library \"" +
                                         PathText(LibraryPath("vn_sdk_bad_answers.vnm")).str() +
                                         u"\" is not loaded: it makes no processing part"));
    // A refused module leaves no half-made entry behind.
    for (const char16_t* id : {u"SDK Pins Without End", u"SDK Odd Datatype", u"SDK Throwing Maker"})
        EXPECT_EQ(LookupModuleInfo(id), nullptr) << CString(id).ToUtf8();
    // Failing while listing pins is milder than failing to make the processing part: the type
    // stays registered, with no pins.
    Module_Info* pinless = LookupModuleInfo(u"SDK Throwing Pins");
    ASSERT_NE(pinless, nullptr);
    EXPECT_TRUE(pinless->DspPins().empty());
    // The built-in type wins over the library's module with the same ID; the same pointer means it
    // was not replaced.
    EXPECT_EQ(LookupModuleInfo(u"SDK Clash"), builtin);
    // The good module in the same file must be registered and able to make its processing part.
    Module_Info* survivor = LookupModuleInfo(u"SDK Survivor");
    ASSERT_NE(survivor, nullptr);
    std::unique_ptr<ug_base> dsp(survivor->CreateDspObject());
    EXPECT_NE(dsp, nullptr);
}
