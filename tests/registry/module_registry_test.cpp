// The module registry and module type records: registration forms and
// their merging, look-ups, document objects, archived records.
#include <gtest/gtest.h>

#include <memory>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "engine/ug_base.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

TEST(ModuleRegistry, DuplicateIdKeepsTheFirstRecordAndSaysSo)
{
    MessageCapture boxes;
    ModuleRegistry& registry = ModuleRegistry::Instance();
    auto owned = std::make_unique<Module_Info>(CString(u"Dup Test"));
    // The address is noted before ownership moves to the registry, for the comparison below.
    Module_Info* first = owned.get();
    EXPECT_TRUE(registry.RegisterModule(std::move(owned)));
    // A duplicate also answers true; the message and the unchanged entry are the signs that the
    // second record was not taken.
    EXPECT_TRUE(registry.RegisterModule(std::make_unique<Module_Info>(CString(u"Dup Test"))));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, u"RegisterModule Error. Module found twice. Dup Test");
    EXPECT_EQ(LookupModuleInfo(u"Dup Test"), first);
    EXPECT_EQ(LookupModuleInfo(u"dup test"), nullptr);  // case-sensitive

    // An empty ID is the case that answers false, and it does so without a message.
    EXPECT_FALSE(registry.RegisterModule(std::make_unique<Module_Info>(CString())));
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST(ModuleRegistry, CreateDocObjectMakesTheTypesDocumentClass)
{
    RegisterTestModuleTypes();
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // The caller owns the new document object.
    std::unique_ptr<CUG> osc(registry.CreateDocObject(u"Test Osc"));
    ASSERT_NE(osc, nullptr);
    // The object points to the registry's record itself, not to a copy.
    EXPECT_EQ(osc->GetType(), LookupModuleInfo(u"Test Osc"));
    EXPECT_EQ(osc->GetPlugCount(), 4);
    std::unique_ptr<CUG> container(registry.CreateDocObject(u"Container"));
    EXPECT_NE(dynamic_cast<CContainer*>(container.get()), nullptr);
    // An unknown ID gives null and no substitute object.
    EXPECT_EQ(registry.CreateDocObject(u"No Such Module"), nullptr);
}

TEST(ModuleRegistry, BuiltInContainerMergesItsGuiAndRecordRegistrations)
{
    Module_Info* container = LookupModuleInfo(u"Container");
    ASSERT_NE(container, nullptr);
    // The registrations of one ID add their flag bits together, as
    // RecordRegistrationsMergeIntoOneEntry shows step by step.
    EXPECT_EQ(container->GetFlags(), 0x183);
    EXPECT_EQ(container->GetDocumentFactory(), &CContainer::CreateInstance);
    // Panel pins and processing pins are kept in separate lists, each with its own numbers, so
    // index 3 below is a panel pin and does not clash with processing pin 3.
    EXPECT_EQ(container->GuiPins().size(), 4u);
    EXPECT_EQ(container->DspPins().size(), 4u);
    EXPECT_EQ(container->GetNameResourceId(), 403);
    EXPECT_EQ(container->FindGuiPin(3)->Name(), u"Ignore Program Change");
    EXPECT_TRUE(container->FindGuiPin(3)->Flags() & IO_UI_COMMUNICATION);

    Module_Info* io = LookupModuleInfo(u"IO Mod");
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->GetFlags(), 0x106 | MI_PINS_FROM_DSP);
    ASSERT_NE(io->FindPin(0), nullptr);
    EXPECT_EQ(io->FindPin(0)->Name(), u"Spare");
    EXPECT_TRUE(io->FindPin(0)->Flags() & IO_CONTAINER_IO);
    EXPECT_EQ(io->FindPin(0)->ValueLocation(), nullptr);
}

// Entries of the built-in table as they stand once every row has
// registered: ids, flags, the document class its factory makes and the
// processing class.
TEST(BuiltInTable, EntriesMatchTheirRows)
{
    struct Row {
        const char16_t* id;
        int name_id;
        int group_id;
        int flags;
        const char* document_class;
        const char* processing_class;
    };
    // The two rows differ in their document class, so both kinds of factory are covered.
    const Row rows[] = {
        {u"VN Patch Automator", 415, 292, 0x21C0, "CUG2", "ug_patch_automator"},
        {u"Trigger to MIDI", 484, 292, 0x1100, "CUG", "ug_cv_midi"},
    };
    for (const Row& r : rows) {
        const std::string id = CString(r.id).ToUtf8();
        Module_Info* type = LookupModuleInfo(CString(r.id));
        ASSERT_NE(type, nullptr) << id;
        EXPECT_EQ(type->GetNameResourceId(), r.name_id) << id;
        EXPECT_EQ(type->GetGroupResourceId(), r.group_id) << id;
        EXPECT_EQ(type->GetFlags(), r.flags) << id;
        // The record's factory makes the object and the caller owns it; the same goes for the
        // processing object below.
        std::unique_ptr<CUG> document(type->CreateDocObject());
        ASSERT_NE(document, nullptr) << id;
        // Compares the exact class name, because a cast to the base class would also accept an
        // object of a derived one.
        EXPECT_STREQ(document->GetRuntimeClass()->m_lpszClassName, r.document_class) << id;
        std::unique_ptr<ug_base> processing(type->CreateDspObject());
        ASSERT_NE(processing, nullptr) << id;
        EXPECT_STREQ(processing->GetClassName(), r.processing_class) << id;
    }

    // The automator's processing pins are its record's; its panel pins are
    // the selector's, each panel-side, and none of them makes a module
    // parameter (the host-connect ones stand for the container's own host
    // parameters).
    struct Pin {
        const char16_t* name;
        int direction;
        int datatype;
        const char16_t* default_text;
        const char16_t* enum_list;
        uint32_t flags;
    };
    // The position in this array is the pin's number: the loop below looks up entry i with
    // FindPin(i). Inserting a row here therefore shifts the expected numbers of the rows after it.
    const Pin pins[] = {
        {u"Channel", DR_IN, DT_ENUM, u"", u"All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x103},
        {u"MIDI In", DR_IN, DT_MIDI, u"0", u"", 0x0},
        {u"MIDI Out", DR_OUT, DT_MIDI, u"", u"", 0x0},
        {u"Hidden Output", DR_OUT, DT_MIDI, u"0", u"", 0x100},
        {u"Send All On Patch Change", DR_IN, DT_BOOL, u"0", u"", 0x40000},
    };
    Module_Info* automator = LookupModuleInfo(CString(u"VN Patch Automator"));
    // Checked before the loop, so a missing or additional pin is reported as a wrong count first.
    ASSERT_EQ(automator->DspPins().size(), std::size(pins));
    EXPECT_EQ(automator->GuiPins().size(), 16u);
    for (const auto& [index, pin] : automator->GuiPins()) EXPECT_TRUE(pin->Flags() & IO_UI_COMMUNICATION) << index;
    ASSERT_NE(automator->FindGuiPin(0), nullptr);
    EXPECT_EQ(automator->FindGuiPin(0)->Name(), u"Program");
    EXPECT_TRUE(automator->FindGuiPin(0)->Flags() & IO_HOST_CONNECT);
    EXPECT_TRUE(automator->Parameters().empty());
    for (size_t i = 0; i < std::size(pins); ++i) {
        const InterfaceObject* pin = automator->FindPin(static_cast<int>(i));
        ASSERT_NE(pin, nullptr) << i;
        EXPECT_EQ(pin->Name(), CString(pins[i].name)) << i;
        EXPECT_EQ(pin->Direction(), pins[i].direction) << i;
        EXPECT_EQ(pin->Datatype(), pins[i].datatype) << i;
        EXPECT_EQ(pin->Default(), CString(pins[i].default_text)) << i;
        // For the Channel pin this is the list of choices. "All=-1" gives the first entry a value
        // of its own, and the numbers after it are the MIDI channels.
        EXPECT_EQ(pin->Metadata(), CString(pins[i].enum_list)) << i;
        EXPECT_EQ(pin->Flags(), pins[i].flags) << i;
    }
}

namespace {
// Three cases for the merge: a stored value, a stored text that fills the parameter's short name
// instead of its value, and an output on the panel side inside the processing list.
const PinDescription kMergePins[] = {
    {u"Value", DR_IN, DT_FLOAT, u"1", u"", IO_PATCH_STORE, u""},
    {.name = u"Label", .datatype = DT_STRING, .flags = IO_PATCH_STORE, .parameter_field = FT_SHORT_NAME},
    {u"Gui", DR_OUT, DT_BOOL, u"", u"", IO_UI_COMMUNICATION, u""},
};
// Fills the description that the caller supplies and returns the same pointer. The path has two
// slashes on purpose, to show where it is split.
GuiModuleDescription* MergeInfo(GuiModuleDescription* out)
{
    out->id = "Merge Test";
    out->menuPath = u"Group/Name/More";
    out->flags = 0x80;
    return out;
}
// Index 0 fills the description and answers true; from index 1 on the answer is false, which marks
// the end of the list. The pin is given no flags, so a panel flag found on it later was added by
// the registration.
bool OnePin(int index, PinDescription* out)
{
    if (index > 0) return false;
    *out = {u"Panel Pin", DR_OUT, DT_BOOL, u"", u"", 0, u""};
    return true;
}
// Stands apart from CUG::CreateInstance only by its address, which lets the test see which factory
// the entry holds.
CUG* OtherFactory(Module_Info* type)
{
    return new CUG(type);
}
}  // namespace

TEST(ModuleRegistry, RecordRegistrationsMergeIntoOneEntry)
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // The panel registration comes first and creates the entry, without a document factory; the
    // two records after it add to that entry.
    registry.RegisterGuiModule(&MergeInfo, &OnePin, nullptr);
    Module_Info* entry = LookupModuleInfo(u"Merge Test");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetGroupName(), u"Group");
    // Only the first slash splits the path, so the rest stays in the name together with its own
    // slash.
    EXPECT_EQ(entry->GetName(), u"Name/More");
    ASSERT_NE(entry->FindGuiPin(0), nullptr);
    EXPECT_TRUE(entry->FindGuiPin(0)->Flags() & IO_UI_COMMUNICATION);

    const ModuleRegistration record{0, "Merge Test", 0, 0, &OtherFactory, nullptr, 0x100, kMergePins, 3};
    registry.RegisterModuleRecord(record);
    // The same pointer: the record was merged into the existing entry, and pointers handed out
    // earlier stay good.
    EXPECT_EQ(LookupModuleInfo(u"Merge Test"), entry);
    // 0x80 from the panel description and 0x100 from the record make 0x180.
    EXPECT_EQ(entry->GetFlags(), 0x180);
    EXPECT_EQ(entry->GetDocumentFactory(), &OtherFactory);
    // The record's pins went to the processing list only; the panel list still has its one pin.
    EXPECT_EQ(entry->GuiPins().size(), 1u);
    ASSERT_EQ(entry->DspPins().size(), 3u);
    // Stored pins share parameter 0; only the value field fills it.
    EXPECT_EQ(entry->FindPin(0)->ParameterId(), 0);
    EXPECT_EQ(entry->FindPin(1)->ParameterId(), 0);
    EXPECT_EQ(entry->FindPin(1)->ParameterField(), FT_SHORT_NAME);
    // Two stored pins but one parameter, since both refer to parameter 0. Its name and datatype
    // come from "Value".
    ASSERT_EQ(entry->Parameters().size(), 1u);
    EXPECT_EQ(entry->FindParameter(0)->name, u"Value");
    EXPECT_EQ(entry->FindParameter(0)->datatype, DT_FLOAT);
    // A panel-side pin in the processing list receives this mark when it is merged.
    EXPECT_TRUE(entry->FindPin(2)->Flags() & IO_DSP_GUI_PIN);

    // A processing record only supplies a document factory when none exists.
    const DspModuleRegistration dsp{"Merge Test", 0, 0, nullptr, 0x40, nullptr, 0};
    registry.RegisterDspModuleRecord(dsp);
    EXPECT_EQ(entry->GetDocumentFactory(), &OtherFactory);
    // The third registration adds its 0x40 to 0x180, while its null factory leaves the one already
    // there in place.
    EXPECT_EQ(entry->GetFlags(), 0x1C0);
}

TEST(ModuleTypeRecord, MenuPathsAndNames)
{
    struct Case {
        const char16_t* path;
        const char16_t* group;
        const char16_t* name;
    };
    // The second row is the one that tells a split at the first slash from a split at the last;
    // the third has no slash and so no group.
    const Case cases[] = {
        {u"Sub-Controls/Joystick Image2", u"Sub-Controls", u"Joystick Image2"},
        {u"a/b/c", u"a", u"b/c"},
        {u"Container", u"", u"Container"},
    };
    for (const Case& k : cases) {
        // A fresh record for each row, so no group or name is left over from the row before.
        Module_Info info(CString(u"Path Test"));
        GuiModuleDescription d{"Path Test", k.path, 0, 0};
        info.InitFromGuiModule(d, nullptr, nullptr);
        EXPECT_EQ(info.GetGroupName(), k.group) << CString(k.path).ToUtf8();
        EXPECT_EQ(info.GetName(), k.name) << CString(k.path).ToUtf8();
    }
    // A resource id the string table lacks names the type with empty text.
    Module_Info unnamed(CString(u"Unnamed"), 155, 0, nullptr, nullptr, 0);
    EXPECT_EQ(unnamed.GetName(), u"");
    // The record was given flags 0 and no factory. It sets the pin flag by itself and falls back
    // to the plain CUG factory.
    EXPECT_EQ(unnamed.GetFlags(), MI_PINS_FROM_DSP);
    EXPECT_EQ(unnamed.GetDocumentFactory(), &CUG::CreateInstance);
}

TEST(ModuleTypeRecord, PinsLearnedFromAProcessingClassBecomeParameters)
{
    Module_Info info(CString(u"Learned"));
    InterfaceObjectList pins;
    // All three pins are stored and none names a parameter, so they compete for parameter 0 in
    // list order.
    pins.push_back(
        std::make_unique<InterfaceObject>(nullptr, 0, u"Gain", DR_IN, DT_FLOAT, u"1", u"", IO_PATCH_STORE, u""));
    pins.push_back(std::make_unique<InterfaceObject>(nullptr, 0, u"Gui In", DR_IN, DT_BOOL, u"", u"",
                                                     IO_PATCH_STORE | IO_UI_COMMUNICATION, u""));
    pins.push_back(std::make_unique<InterfaceObject>(nullptr, 0, u"Gui Out", DR_OUT, DT_ENUM, u"0", u"a,b",
                                                     IO_PATCH_STORE | IO_UI_COMMUNICATION | IO_PRIVATE_PARAMETER, u""));
    info.AddDspPins(pins);
    ASSERT_EQ(info.DspPins().size(), 3u);
    // Pins are numbered by their place in the list: the second one is found under 1 and reports 1
    // as its own ID.
    EXPECT_EQ(info.FindPin(1)->PinId(), 1);
    EXPECT_EQ(info.FindPin(0)->ParameterId(), 0);  // a stored pin without one gets parameter 0
    EXPECT_TRUE(info.FindPin(1)->Flags() & IO_DSP_GUI_PIN);
    // Three stored pins, but one parameter, because they share its ID.
    ASSERT_EQ(info.Parameters().size(), 1u);
    // The GUI output filled parameter 0 after the processing input; the GUI
    // input made none.
    const ParameterDescriptionRecord* record = info.FindParameter(0);
    // The later pin overwrites the earlier one, so the parameter is named after "Gui Out" and no
    // longer after "Gain". Changing the order of the pins would change this result.
    EXPECT_EQ(record->name, u"Gui Out");
    EXPECT_EQ(record->enumList, u"a,b");
    EXPECT_EQ(record->flags, 0x1000000 | IO_PRIVATE_PARAMETER);

    // Clears both lists. Look-ups by number and by position then answer null.
    info.ClearPinsAndParameters();
    EXPECT_EQ(info.FindPin(0), nullptr);
    EXPECT_EQ(info.FindParameter(0), nullptr);
    EXPECT_EQ(info.GetPinByPosition(0), nullptr);
}

TEST(ModuleRegistry, FileTypes)
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    registry.InitFileTypes(u"/data");
    ASSERT_EQ(registry.FileTypes().size(), 11u);
    // The look-up ignores case, so "WAV" finds the existing entry and adds nothing; the count of
    // 12 below confirms this.
    EXPECT_EQ(registry.FindOrAddFileType(u"WAV")->extension, u"wav");
    // An unknown extension creates an entry with a description made from the extension and the
    // folder given at initialisation.
    FileTypeRecord* txt = registry.FindOrAddFileType(u"txt");
    EXPECT_EQ(txt->description, u"txt Files");
    EXPECT_EQ(txt->folder, u"/data");
    EXPECT_EQ(registry.FileTypes().size(), 12u);
    // Initialising again rebuilds the list instead of adding to it: 12 entries go back to 11,
    // without "txt". The txt pointer must not be used after this.
    registry.InitFileTypes(u"/data");
    EXPECT_EQ(registry.FileTypes().size(), 11u);
}

TEST(ModuleRegistry, ArchivedRecordsBecomeEntriesOrSurplusCopies)
{
    RegisterTestModuleTypes();
    // A type only the project knows, and a registered one.
    auto archivedOnly = std::make_unique<Module_Info>(CString(u"Archive Only Type"));
    const PinDescription pins[] = {{u"In", DR_IN, DT_FLOAT, u"2", u"", 0, u""}};
    archivedOnly->InitFromRecord({0, "Archive Only Type", 0, 0, &CUG::CreateInstance, nullptr, 0x100, pins, 1});
    // Marks the record as one that the registry does not hold, so the project file becomes the
    // only place to learn the type from.
    archivedOnly->SetRegistered(false);

    ProjectBuilder b;
    // Made by hand with the private record, since the type cannot be found by its ID.
    auto* stranger = new CUG(archivedOnly.get());
    b.Root()->InsertChild(stranger);
    stranger->Attach(false);
    b.AddModule(b.Root(), u"Test Osc");
    // The bytes must be taken while the unknown module is still in the project, as the removal
    // follows.
    const std::vector<uint8_t> bytes = b.Store();
    // The order matters: out of the container first, then the module, then the type record that
    // the module points to. After this only the stored bytes know the type.
    b.Root()->RemoveChild(stranger);
    delete stranger;
    archivedOnly.reset();

    // Reading has to adopt the unknown type into the registry and match the known one to its
    // existing entry.
    std::unique_ptr<Project> loaded = LoadProject(bytes);
    Module_Info* adopted = LookupModuleInfo(u"Archive Only Type");
    ASSERT_NE(adopted, nullptr);
    EXPECT_TRUE(adopted->IsRegistered());
    // The pin's default went through the file, so the adopted record was read in full and not only
    // by its ID.
    EXPECT_EQ(adopted->FindPin(0)->Default(), u"2");
    EXPECT_EQ(ModuleRegistry::Instance().SurplusCount(), 0u);  // the copies of known types are gone
    int modules = 0;
    // GetNextModule moves the position forward and leaves it null after the last module, which
    // ends the loop.
    for (POSITION pos = loaded->root->GetFirstModulePosition(); pos;) {
        CUG* module = loaded->root->GetNextModule(pos);
        ++modules;
        EXPECT_TRUE(module->GetType()->IsRegistered());
        // Each module must use the registry's own entry, not the record read from the file, or two
        // records of one type would live side by side.
        EXPECT_EQ(module->GetType(), LookupModuleInfo(module->GetType()->GetId()));
    }
    // The hand-made module and "Test Osc", so neither was lost in loading.
    EXPECT_EQ(modules, 2);
}

namespace {
// A record up to its parameter list: one DSP pin (id 4), no GUI pins.
ArchiveBytes RecordHead()
{
    // The calls follow the archive's field order exactly; there are no names or tags in the data,
    // so one field too many or too few would shift everything after it.
    ArchiveBytes bytes;
    bytes.NewClass("Module_Info", 1)
        .Text(u"Rec")
        .Int(5)
        .Int(6)
        .Int(0x183)
        .Int(1)  // DSP pins
        .NewClass("InterfaceObject", 1)
        .Int(DR_IN)
        .Text(u"Pin")
        .Text(u"3")
        .Text(u"")
        .Int(0x200)
        .Int(DT_FLOAT)
        .Int(4)
        .Int(-1)
        .Int(0)
        .Text(u"")
        .Int(0);  // GUI pins
    // Ends right after the panel pin count, so the caller has to add the parameter count next,
    // even if it is 0.
    return bytes;
}
}  // namespace

TEST(ModuleTypeRecord, ArchiveFormAndRepeatedParameterIds)
{
    StartUpGlobals();
    ArchiveBytes bytes = RecordHead();
    // Each parameter is stored as three numbers: ID, datatype and flags. The two entries differ in
    // datatype and flags, which shows which of them is kept.
    bytes
        .Int(2)  // parameters: the same id twice
        .Int(7)
        .Int(DT_INT)
        .Int(0x1000000)
        .Int(7)
        .Int(DT_FLOAT)
        .Int(0x2);
    LoadArchive archive(bytes);
    Module_Info* record = nullptr;
    archive.ar() >> record;
    // Reading creates the object and hands it over, so an owner takes it before any check can
    // leave the test.
    std::unique_ptr<Module_Info> owned(record);
    ASSERT_NE(record, nullptr);
    // Nothing is left over: the repeated entry is ignored but still read, which keeps the position
    // right for whatever follows a record in a real file.
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(record->GetId(), u"Rec");
    EXPECT_EQ(record->GetNameResourceId(), 5);
    EXPECT_EQ(record->GetGroupResourceId(), 6);
    EXPECT_EQ(record->GetFlags(), 0x183);
    // Reading alone does not put a record into the registry.
    EXPECT_FALSE(record->IsRegistered());
    ASSERT_NE(record->FindPin(4), nullptr);  // keyed by the stored pin id
    EXPECT_EQ(record->FindPin(4)->Default(), u"3");
    ASSERT_EQ(record->Parameters().size(), 1u);
    // The first entry wins: the datatype stays DT_INT although DT_FLOAT came later under the same
    // ID.
    EXPECT_EQ(record->FindParameter(7)->datatype, DT_INT);

    // Stored again, the record keeps the first triple only.
    ArchiveBytes expected = RecordHead();
    // The count drops from 2 to 1, in step with the single entry that is written.
    expected.Int(1).Int(7).Int(DT_INT).Int(0x1000000);
    // Compares every byte, so this also fixes the stored form: a change in field order or width
    // would break it along with existing project files.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { ar.WriteObject(record); }), expected.bytes());
}
