// Module descriptions read into Module_Info3 records: the words of the
// description language, every flag, the messages and the edge cases, and
// the record's archive form.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "registry/DescriptionNames.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleDescriptionFile.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info3.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/MessageCapture.h"

namespace {

using vn::testkit::MessageCapture;

// Wraps the given elements in one Module and reads it as lib.vnm. The default id T and that file
// name appear in the expected messages, so changing either here breaks those texts. The read
// itself must succeed; complaints about single pins or parameters arrive as message boxes instead.
// The caller owns the record, which is null if none came out.
std::unique_ptr<Module_Info3> Read(const std::string& inside, const std::string& attributes = "id=\"T\"")
{
    ModuleDescriptions d =
        ReadModuleDescriptions(CString(u"lib.vnm"), "<Module " + attributes + ">" + inside + "</Module>");
    EXPECT_TRUE(d.error.empty()) << CString(d.error).ToUtf8();
    return d.types.empty() ? nullptr : std::move(d.types.front());
}

// Joins the captured texts in order, one to a line. Comparing the result checks wording, order and
// number together, and an empty string means that no message was shown.
std::string Texts(const MessageCapture& boxes)
{
    std::string out;
    for (const auto& m : boxes.Messages()) out += CString(m.text).ToUtf8() + "\n";
    return out;
}

// The pin at position 0 of the processing pins. It stays owned by the record, so the record must
// be kept while the pin is used.
const InterfaceObject* OnlyPin(const Module_Info3& type)
{
    return type.GetPinByPosition(0);
}

TEST(ModuleDescription, DatatypeWordsForPinsAndParameters)
{
    struct Case {
        const char* word;
        int datatype;
        bool complains;
    };
    // No datatype means float without a complaint. An unknown word also gives float, but with a
    // message, and so does "Float", since case counts.
    const Case cases[] = {{"float", DT_FLOAT, false}, {"int", DT_INT, false},   {"string", DT_STRING, false},
                          {"blob", DT_BLOB, false},   {"midi", DT_MIDI, false}, {"bool", DT_BOOL, false},
                          {"enum", DT_ENUM, false},   {"", DT_FLOAT, false},    {"double", DT_FLOAT, true},
                          {"Float", DT_FLOAT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        MessageCapture boxes;
        // For the empty word the whole attribute is left out, so that row tests a missing datatype
        // and not an empty one.
        const std::string word = std::string(c.word).empty() ? "" : std::string(" datatype=\"") + c.word + "\"";
        // The same word goes on a parameter and a pin. Their ids 3 and 4 tell the two messages
        // apart, and the parameter's comes first.
        auto type = Read("<Parameters><Parameter id=\"3\"" + word + "/></Parameters><Audio><Pin id=\"4\"" + word +
                         "/></Audio>");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(OnlyPin(*type)->Datatype(), c.datatype);
        EXPECT_EQ(type->FindParameter(3)->datatype, c.datatype);
        EXPECT_EQ(Texts(boxes), c.complains ? "ERROR. module XML file (lib.vnm): parameter id 3 unknown datatype.\n"
                                              "ERROR. module XML file (lib.vnm): pin id 4 unknown datatype.\n"
                                            : "");
    }
}

// The kind sits in the top byte and leaves the lower 24 bits at zero: CC is 2, stored as 2 *
// 16777216 = 33554432. No automation is plain -1, not a shifted value, so it has to be tested
// before the kind is shifted back out.
TEST(ModuleDescription, AutomationKindsAreStoredShiftedAndNoneStaysNone)
{
    struct Case {
        const char* word;
        int32_t automation;
    };
    // An empty word gives -1 in silence, while "Pitch" gives -1 with a message, because the word
    // is only known in full as Voice/Pitch.
    const Case cases[] = {
        {"CC", 2 << 24},
        {"RPN", 3 << 24},
        {"NRPN", 4 << 24},
        {"Voice/Trigger", 24 << 24},
        {"Voice/Gate", 20 << 24},
        {"Voice/Pitch", 19 << 24},
        {"Voice/VelocityKeyOn", 21 << 24},
        {"Voice/VelocityKeyOff", 22 << 24},
        {"Voice/Aftertouch", 23 << 24},
        {"Voice/Active", 25 << 24},
        {"Bender", 6 << 24},
        {"ChannelPressure", 7 << 24},
        {"", -1},
        {"Pitch", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        MessageCapture boxes;
        auto type = Read(std::string("<Parameters><Parameter id=\"1\" automation=\"") + c.word + "\"/></Parameters>");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->FindParameter(1)->automation, c.automation);
        EXPECT_EQ(Texts(boxes), std::string(c.word) == "Pitch"
                                    ? "ERROR. module XML file (lib.vnm): pin id 1 unknown automation type.\n"
                                    : "");
    }
}

TEST(ModuleDescription, ParameterFieldWords)
{
    // The position of a word is its field number, so MenuItems at position 3 must read as field 3.
    // The empty text keeps the place of FT_PATH; without it the later words would all move down by
    // one.
    const char* const words[] = {"Value",
                                 "ShortName",
                                 "",
                                 "MenuItems",
                                 "MenuSelection",
                                 "RangeMinimum",
                                 "RangeMaximum",
                                 "EnumList",
                                 "FileExtension",
                                 "IgnoreProgramChange",
                                 "Private",
                                 "Automation",
                                 "Automation Sysex",
                                 "Default",
                                 "Grab",
                                 "Normalized"};
    for (int field = 0; field < static_cast<int>(std::size(words)); ++field) {
        if (field == FT_PATH) continue;  // has no word
        SCOPED_TRACE(words[field]);
        MessageCapture boxes;
        // The pin stands in the GUI section because a parameter field on a processing pin brings a
        // message of its own.
        auto type = Read(std::string("<GUI><Pin id=\"0\" parameterField=\"") + words[field] + "\"/></GUI>");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetGuiPinByPosition(0)->ParameterField(), field);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    MessageCapture boxes;
    auto type = Read("<GUI><Pin id=\"7\" parameterField=\"Path\"/></GUI>");
    // An unknown word falls back to the value field and the pin is kept.
    EXPECT_EQ(type->GetGuiPinByPosition(0)->ParameterField(), FT_VALUE);
    EXPECT_EQ(Texts(boxes), "ERROR. module XML file (lib.vnm): pin id 7 unknown Parameter Field ID.\n");
}

TEST(ModuleDescription, EveryHostControlWithItsDatatypeAndAnUnknownOne)
{
    // Indexed by the DT_ number, so the order must follow that numbering. Blob is not looked up
    // here but named where the word is chosen.
    const char* const datatype_words[] = {"enum", "string", "midi", "double", "bool", "audio", "float", "", "int"};
    for (int index = 0; index < kHostControlCount; ++index) {
        const HostControlName& control = kHostControls[index];
        SCOPED_TRACE(CString(control.name).ToUtf8());
        // The lookup returns the position in the table, so a name listed twice could not pass for
        // both entries.
        EXPECT_EQ(LookupHostControl(CString(control.name)), index);
        MessageCapture boxes;
        // A control that takes any datatype is tried with blob; the others get the one the table
        // asks for, since a wrong one brings a message.
        const int datatype = control.datatype == kAnyDatatype ? DT_BLOB : control.datatype;
        const std::string word = datatype == DT_BLOB ? "blob" : datatype_words[datatype];
        auto type = Read("<Audio><Pin id=\"0\" datatype=\"" + word + "\" hostConnect=\"" +
                         CString(control.name).ToUtf8() + "\"/></Audio>");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(OnlyPin(*type)->HostControlName(), control.name);
        // Both bits of the mask must be set on a connected pin. Other flags are left out of the
        // comparison.
        EXPECT_EQ(OnlyPin(*type)->Flags() & 0x200100u, 0x200100u);
        EXPECT_EQ(boxes.Count(), 0u) << Texts(boxes);
    }
    MessageCapture boxes;
    auto type = Read("<Audio><Pin id=\"0\" hostConnect=\"Time/Nothing\"/></Audio>");
    EXPECT_EQ(Texts(boxes), "ERROR. module XML: parameter id 'Time/Nothing' unknown HOST CONTROL.\n");
    // An empty name finds nothing and gives -1, the same range of answers as a position, so the
    // caller must test for it before indexing.
    EXPECT_EQ(LookupHostControl(CString()), -1);
}

TEST(ModuleDescription, ModuleAttributesGiveTheRecordsIdentityAndFlags)
{
    struct Case {
        const char* attributes;
        int32_t graphics;
        int32_t flags_set;    // module flags that must be set
        int32_t flags_clear;  // and clear
        // Compared as a whole, so a bit that should not be there fails as well.
        int32_t processing;
    };
    // The polyphonic source has 0x24, which holds the 0x4 of a plain polyphonic module and 0x20
    // besides. In the last row "True" and "1" set nothing: only the exact word "true" switches a
    // flag on.
    const Case cases[] = {
        {"id=\"A\" graphicsApi=\"HWND\"", GRAPHICS_WINDOW, MI_STRUCTURE_VIEW, MI_NO_GRAPHICS | MI_PINS_FROM_DSP, 0},
        {"id=\"A\" graphicsApi=\"composited\"", GRAPHICS_COMPOSITED, 0, MI_NO_GRAPHICS, 0},
        {"id=\"A\" graphicsApi=\"none\"", GRAPHICS_NONE, MI_NO_GRAPHICS, 0, 0},
        {"id=\"A\"", GRAPHICS_NONE, MI_NO_GRAPHICS, 0, 0},
        // Words are exact: lower case is no interface and no flag.
        {"id=\"A\" graphicsApi=\"hwnd\"", GRAPHICS_NONE, 0, MI_NO_GRAPHICS, 0},
        {"id=\"A\" polyphonicSource=\"true\"", GRAPHICS_NONE, MI_NOTE_SOURCE | MI_OWN_CONTAINER, 0, 0x24},
        {"id=\"A\" polyphonicAggregator=\"true\"", GRAPHICS_NONE, 0, MI_NOTE_SOURCE, 0x40},
        {"id=\"A\" polyphonic=\"true\"", GRAPHICS_NONE, 0, 0, 0x4},
        {"id=\"A\" cloned=\"true\"", GRAPHICS_NONE, 0, 0, 0x100000},
        {"id=\"A\" voiceMonitorIgnore=\"true\"", GRAPHICS_NONE, 0, 0, 0x2},
        {"id=\"A\" polyphonic=\"True\" cloned=\"1\"", GRAPHICS_NONE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto type = Read("", c.attributes);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetGraphicsInterface(), c.graphics);
        // Each mask is compared with itself, so all of its bits must be set. A mask of 0 asks for
        // nothing and passes.
        EXPECT_EQ(type->GetFlags() & c.flags_set, c.flags_set);
        EXPECT_EQ(type->GetFlags() & c.flags_clear, 0);
        EXPECT_EQ(type->GetProcessingFlags(), c.processing);
        EXPECT_EQ(type->GetPluginKind(), 2);
    }
    auto named = Read("", "id=\"X1\" name=\"Shown\" category=\"Tools\" helpUrl=\"x.html\"");
    EXPECT_EQ(named->GetId(), u"X1");
    EXPECT_EQ(named->GetName(), u"Shown");
    EXPECT_EQ(named->GetGroupName(), u"Tools");
    EXPECT_EQ(named->GetHelpUrl(), u"x.html");
    EXPECT_EQ(named->GetLibraryFileName(), u"lib.vnm");
    // A module without an Audio or GUI section has neither part, whatever its attributes say.
    EXPECT_FALSE(named->HasGuiPart());
    EXPECT_FALSE(named->HasProcessingPart());
    // These attributes replace the default ones, so the module has no id at all. The placeholder
    // then serves as the id and, as the name is empty, as the name too.
    auto blank = Read("", "name=\"\"");
    EXPECT_EQ(blank->GetId(), u"<!!!BLANK-ID!!!>");
    EXPECT_EQ(blank->GetName(), u"<!!!BLANK-ID!!!>");
}

TEST(ModuleDescription, PinAndParameterFlagWords)
{
    struct Case {
        const char* attribute;
        uint32_t flag;
    };
    const Case pin_flags[] = {
        {"private", IO_PRIVATE},
        {"autoRename", IO_AUTO_RENAME},
        {"isFilename", IO_FILENAME},
        {"linearInput", IO_LINEAR_INPUT},
        {"ignorePatchChange", IO_IGNORE_PATCH_CHANGE},
        {"autoDuplicate", IO_AUTO_DUPLICATE},
        {"isMinimised", IO_MINIMISED},
        {"isPolyphonic", IO_POLYPHONIC},
        {"autoConfigureParameter", IO_AUTO_CONFIGURE_PARAMETER},
        {"noAutomation", IO_NO_AUTOMATION},
    };
    for (const Case& c : pin_flags) {
        SCOPED_TRACE(c.attribute);
        auto on = Read(std::string("<Audio><Pin id=\"0\" datatype=\"int\" ") + c.attribute + "=\"true\"/></Audio>");
        // "yes" is not "true" and leaves the flag off.
        auto off = Read(std::string("<Audio><Pin id=\"0\" datatype=\"int\" ") + c.attribute + "=\"yes\"/></Audio>");
        // The whole flag word is compared, so an attribute may set its own bit and no other.
        EXPECT_EQ(OnlyPin(*on)->Flags(), c.flag);
        EXPECT_EQ(OnlyPin(*off)->Flags(), 0u);
    }
    const Case parameter_flags[] = {
        {"private", 0x20000},
        {"ignorePatchChange", 0x2},
        {"isFilename", 0x10},
        {"isPolyphonicGate", 0x800000},
    };
    for (const Case& c : parameter_flags) {
        SCOPED_TRACE(c.attribute);
        auto type = Read(std::string("<Parameters><Parameter id=\"0\" ") + c.attribute + "=\"true\"/></Parameters>");
        // 0x1000000 is there from the start, because a parameter is persistent unless
        // persistant="false" is given. Private, for example, makes 0x1000000 + 0x20000 =
        // 0x1020000.
        EXPECT_EQ(static_cast<uint32_t>(type->FindParameter(0)->flags), 0x1000000u | c.flag);
    }
    // The GUI section marks its pins and the module.
    auto gui = Read("<GUI><Group><Group><Pin id=\"9\" name=\"Deep\"/></Group></Group><Other/></GUI>");
    // The pin lies two groups deep and is still found by its id. The unknown element beside the
    // groups is passed over and does not stop the read.
    ASSERT_NE(gui->FindGuiPin(9), nullptr);
    EXPECT_EQ(gui->FindGuiPin(9)->Flags(), static_cast<uint32_t>(IO_UI_COMMUNICATION));
    EXPECT_TRUE(gui->HasGuiPart());
    // Having a GUI section is enough for this module flag; no graphicsApi is given here.
    EXPECT_TRUE(gui->GetFlags() & MI_PANEL_GUI);
}

TEST(ModuleDescription, EdgeCasesAndTheirMessages)
{
    struct Case {
        const char* name;
        std::string inside;
        std::string messages;
        // May be empty: a row with nullptr is judged by its messages alone.
        std::function<void(const Module_Info3&)> check;
    };
    // The start shared by the messages that name the module, with the T that Read gives as the id.
    const std::string g = "ERROR. 'T' module XML file: pin id ";
    // Most complaints do not cost the record its content. The polyphonic parameter keeps its
    // flags, 0x1000000 + 0x400000 = 0x1400000, and a pin that names an undefined parameter is
    // still there. When an id comes twice the first one wins, so the name stays "a".
    const Case cases[] = {
        {"audio rate default times ten",
         "<Audio><Pin id=\"0\" datatype=\"float\" rate=\"audio\" default=\"0.5\"/></Audio>", "",
         [](const Module_Info3& t) {
             // The default of an audio-rate pin is stored times ten, and as a text without
             // trailing zeros: 0.5 becomes "5".
             EXPECT_EQ(OnlyPin(t)->Default(), u"5");
             // The rate changes the datatype as well, from float to the sample type.
             EXPECT_EQ(OnlyPin(t)->Datatype(), DT_FSAMPLE);
             EXPECT_TRUE(OnlyPin(t)->Flags() & IO_AUDIO_NONLINEAR);
         }},
        {"audio rate without datatype", "<Audio><Pin id=\"0\" rate=\"audio\" default=\"0.25\"/></Audio>",
         "ERROR. module XML file (lib.vnm): pin id 0 audio-rate not supported.\n",
         [](const Module_Info3& t) {
             // The missing datatype brings a message, but the pin is treated as audio all the same
             // and its default is scaled too: 0.25 becomes "2.5".
             EXPECT_EQ(OnlyPin(t)->Datatype(), DT_FSAMPLE);
             EXPECT_EQ(OnlyPin(t)->Default(), u"2.5");
         }},
        {"parameterId makes the pin private",
         "<Parameters><Parameter id=\"2\"/></Parameters><Audio><Pin id=\"0\" parameterId=\"2\"/></Audio>", "",
         [](const Module_Info3& t) {
             // Private although no private attribute is given; the link to the parameter causes
             // it.
             EXPECT_EQ(OnlyPin(t)->Flags(), 0x10100u);
             EXPECT_EQ(OnlyPin(t)->ParameterId(), 2);
         }},
        {"no parameterId", "<Audio><Pin id=\"0\"/></Audio>", "",
         [](const Module_Info3& t) { EXPECT_EQ(OnlyPin(t)->ParameterId(), -1); }},
        {"TransportPlaying on a float",
         "<GUI><Pin id=\"0\" datatype=\"float\" hostConnect=\"Time/TransportPlaying\"/></GUI>",
         "ERROR. module XML file (lib.vnm): pin id 0 hostConnect wrong datatype.\n", nullptr},
        {"TransportPlaying on a float short name",
         "<GUI><Pin id=\"0\" datatype=\"float\" hostConnect=\"Time/TransportPlaying\" "
         "parameterField=\"ShortName\"/></GUI>",
         "", nullptr},
        {"persistant",
         "<Parameters><Parameter id=\"0\" persistant=\"true\"/><Parameter id=\"1\" persistant=\"false\"/></Parameters>",
         "",
         [](const Module_Info3& t) {
             // The explicit "true" gives the same bit a parameter has without the attribute. Only
             // "false" in the next line removes it.
             EXPECT_EQ(t.FindParameter(0)->flags, 0x1000000);
             EXPECT_EQ(t.FindParameter(1)->flags, 0);
         }},
        {"polyphonic parameter", "<Parameters><Parameter id=\"5\" isPolyphonic=\"true\"/></Parameters>",
         "ERROR. 'T' module XML file: pin id 5 - Polyphonic parameters need ignorePatchChange=true\n",
         [](const Module_Info3& t) { EXPECT_EQ(t.FindParameter(5)->flags, 0x1400000); }},
        {"parameter twice",
         "<Parameters><Parameter id=\"1\" name=\"a\"/></Parameters><Parameters><Parameter id=\"1\" "
         "name=\"b\"/></Parameters>",
         "ERROR. module XML file: parameter id 1 used twice.\n",
         [](const Module_Info3& t) { EXPECT_EQ(t.FindParameter(1)->name, u"a"); }},
        {"pin twice", "<Audio><Pin id=\"1\" name=\"a\"/><Pin id=\"1\" name=\"b\"/></Audio>",
         "ERROR. module XML file: pin id 1 used twice.\n",
         [](const Module_Info3& t) { EXPECT_EQ(t.FindPin(1)->Name(), u"a"); }},
        {"default on an output", "<Audio><Pin id=\"0\" direction=\"out\" default=\"1\"/></Audio>",
         "module data: default not supported on output pin\n",
         [](const Module_Info3& t) { EXPECT_EQ(OnlyPin(t)->Direction(), DR_OUT); }},
        {"words a pin may not have", "<Audio><Pin id=\"0\" isParameter=\"true\" automation=\"CC\"/></Audio>",
         "'isParameter' not allowed in pin XML\n'automation' not allowed in pin XML\n", nullptr},
        {"stored output GUI pin",
         "<Parameters><Parameter id=\"0\"/></Parameters><GUI><Pin id=\"3\" direction=\"out\" parameterId=\"0\"/></GUI>",
         g + "3 - Can't have isParameter on output Gui Pin.\n", nullptr},
        {"parameter field on a processing pin",
         "<Parameters><Parameter id=\"0\"/></Parameters><Audio><Pin id=\"4\" parameterId=\"0\" "
         "parameterField=\"ShortName\"/></Audio>",
         g + "4 - parameterField not supported on Audio (DSP) pins\n", nullptr},
        {"parameter not defined", "<Audio><Pin id=\"2\" parameterId=\"8\"/></Audio>",
         g + "2 - parameter:8 not defined\n", [](const Module_Info3& t) { EXPECT_NE(t.FindPin(2), nullptr); }},
        {"autoDuplicate and parameterId",
         "<Parameters><Parameter id=\"0\"/></Parameters><Audio><Pin id=\"6\" parameterId=\"0\" "
         "autoDuplicate=\"true\"/></Audio>",
         g + "6 - can't have both 'autoDuplicate' and 'parameterId'\n", nullptr},
        {"parameter fields of a record",
         "<Parameters><Parameter id=\"4\" name=\"Mode\" metadata=\"A,B\" default=\"1\" "
         "datatype=\"enum\"/></Parameters>",
         "",
         [](const Module_Info3& t) {
             const ParameterDescriptionRecord* r = t.FindParameter(4);
             EXPECT_EQ(r->name, u"Mode");
             // The metadata attribute of an enum parameter ends up as its list of choices.
             EXPECT_EQ(r->enumList, u"A,B");
             EXPECT_EQ(r->defaultText, u"1");
             EXPECT_EQ(r->datatype, DT_ENUM);
             // No automation attribute gives -1, the same value as an empty word.
             EXPECT_EQ(r->automation, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the read and new for each row, so the texts of one case cannot spill into
        // the next.
        MessageCapture boxes;
        auto type = Read(c.inside);
        // A record comes back in every row, also in those that complain.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Texts(boxes), c.messages);
        for (const auto& m : boxes.Messages()) EXPECT_EQ(m.Icon(), vn::win::MessageIcon::Error);
        // An empty std::function throws when called, so rows without a check are skipped.
        if (c.check) c.check(*type);
    }
}

TEST(ModuleDescription, DocumentsThatGiveNoTypeSayWhy)
{
    // The column counts from 1 and points at the name in the closing tag: the list tag takes
    // columns 1 to 12, the Module tag 13 to 27, and "</" 28 and 29, which leaves 30 for the P of
    // PluginList.
    const std::pair<const char*, const char*> cases[] = {
        {"<PluginList><Module id=\"a\"></PluginList>",
         "'<Module> ... </PluginList>' is not wel-formed. (line 1, column 30)"},
        {"<Other/>", "it holds no \"Module\" element"},
        {"", "the text ends before its element is complete"},
    };
    for (const auto& [text, why] : cases) {
        const ModuleDescriptions d = ReadModuleDescriptions(CString(u"x.vnm"), text);
        // A document that fails gives no types at all, not even the Module that was opened before
        // the mistake.
        EXPECT_TRUE(d.types.empty());
        EXPECT_EQ(CString(d.error).ToUtf8(), why);
    }
    // A list may hold several modules with line breaks between them. The records keep the order of
    // the document, so "b" is the second.
    const ModuleDescriptions two =
        ReadModuleDescriptions(CString(u"x.vnm"), "<PluginList>\n<Module id=\"a\"/>\n<Module id=\"b\"/></PluginList>");
    ASSERT_EQ(two.types.size(), 2u);
    EXPECT_EQ(two.types[1]->GetId(), u"b");
}

// The record after its Module_Info part, as the archive holds it.
TEST(ModuleDescription, RecordArchivesItsLibraryAndParts)
{
    StartUpGlobals();
    auto type = Read("<Audio><Pin id=\"0\"/></Audio><GUI><Pin id=\"1\"/></GUI>",
                     "id=\"Arc\" graphicsApi=\"HWND\" polyphonic=\"true\"");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The qualified call writes the base part alone, past the override. Its length then tells
        // where the record's own fields begin.
        type->Module_Info::Serialize(ar);
        // Closing flushes the archive's buffer into the file; the bytes are counted only after
        // that.
        ar.Close();
    }
    const size_t base = file.GetBytes().size();
    CMemFile whole;
    {
        CArchive ar(&whole, CArchive::store);
        type->Serialize(ar);
        ar.Close();
    }
    const std::vector<uint8_t> bytes = whole.GetBytes();
    // Cutting at base is valid because the full record begins with the same base part. What is
    // left are the fields that Module_Info3 adds.
    const std::vector<uint8_t> tail(bytes.begin() + static_cast<std::ptrdiff_t>(base), bytes.end());
    vn::testkit::ArchiveBytes expected;
    // The field order of the format: processing flags, graphics interface, library name, then two
    // bytes that are 1 because this type has both parts. The 0x4 comes from polyphonic="true". A
    // changed order or width would make stored records unreadable.
    expected.Int(0x4).Int(GRAPHICS_WINDOW).Text(u"lib.vnm").Byte(1).Byte(1);
    EXPECT_EQ(tail, expected.bytes());

    vn::testkit::LoadArchive load(bytes);
    Module_Info3 read;
    // Serialize is called on the object directly, as it was for storing, so the bytes hold no
    // class header and none is expected.
    read.Serialize(load.ar());
    EXPECT_EQ(read.GetId(), u"Arc");
    EXPECT_EQ(read.GetProcessingFlags(), 0x4);
    EXPECT_EQ(read.GetGraphicsInterface(), GRAPHICS_WINDOW);
    EXPECT_EQ(read.GetLibraryFileName(), u"lib.vnm");
    EXPECT_TRUE(read.HasGuiPart());
    EXPECT_TRUE(read.HasProcessingPart());
    // The added fields compared above contain no pins, so both pins travel in the base part and
    // must come back from there, each in its own list.
    ASSERT_NE(read.FindPin(0), nullptr);
    ASSERT_NE(read.FindGuiPin(1), nullptr);
    EXPECT_EQ(read.FindGuiPin(1)->Flags(), static_cast<uint32_t>(IO_UI_COMMUNICATION));
    // Nothing may be left over: reading must take exactly the bytes that storing wrote, or
    // whatever follows in a larger archive would be read from the wrong place.
    EXPECT_EQ(load.Remaining(), 0u);
}

}  // namespace
