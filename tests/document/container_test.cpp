// Containers: child order, selection, geometry, programs; modules without a
// type record (old files); malformed trees from outside.
#include <gtest/gtest.h>
#include "platform/Sanitizers.h"
#if VN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <vector>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CPlugSdk2Dynamic.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/Notifier.h"
#include "document/ProjectFileVersion.h"
#include "document/it_doc_ob.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "engine/ug_io_mod.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CObList.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
// Remembers, in order, which objects said NOTIFY_GONE and NOTIFY_PICKED.
struct Recorder : Notifiable {
    std::vector<Notifier*> gone;
    std::vector<intptr_t> picked;
    void OnNotify(Notifier* sender, int code, void* data) override
    {
        if (code == NOTIFY_GONE) {
            gone.push_back(sender);
            sender->RemoveListener(this);
        } else if (code == NOTIFY_PICKED) {
            picked.push_back(reinterpret_cast<intptr_t>(data));
        }
    }
};
}  // namespace

TEST(Containers, ChildrenAreDeletedWiresFirstThenModulesFromTheBack)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    CUG* io = box->EnsureIOModule();
    CUG* a = b.AddModule(box, u"Test Osc", u"A");
    CUG* c = b.AddModule(box, u"Test Osc", u"C");
    CLine2* w1 = b.Connect(box, PinNamed(a, u"Out"), PinNamed(c, u"Level"));
    CLine2* w2 = b.Connect(box, PinNamed(a, u"Choice Out"), PinNamed(c, u"Mode"));
    Recorder recorder;
    for (CDocOb* object : std::initializer_list<CDocOb*>{io, a, c, w1, w2}) object->AddListener(&recorder);

    box->DeleteChildren();
    EXPECT_EQ(recorder.gone, (std::vector<Notifier*>{w2, w1, io, a, c}));
}

TEST(Containers, RecursiveWalkVisitsAContainerBeforeItsChildren)
{
    ProjectBuilder b;
    CContainer* top = b.AddContainer(b.Root(), u"Top");
    b.AddModule(top, u"Test Osc", u"D");
    CContainer* inner = b.AddContainer(top, u"B");
    b.AddModule(inner, u"Test Osc", u"C");
    b.AddModule(top, u"Test Osc", u"A");
    std::vector<CString> titles;
    it_doc_ob_recursive it(top);
    for (it.First(); !it.IsDone(); it.Next())
        if (!(it.Current()->GetModuleFlags() & MI_IO_MODULE)) titles.push_back(it.Current()->GetTitle());
    // New children go to the front, so the list reads A, B (with C), D.
    EXPECT_EQ(titles, (std::vector<CString>{u"A", u"B", u"C", u"D"}));
    it_doc_ob_recursive empty(b.AddContainer(b.Root(), u"Empty"));
    empty.First();
    EXPECT_FALSE(empty.IsDone());  // it holds its IO module
}

TEST(Containers, SelectionIsExclusiveAndSilentWhenUnchanged)
{
    ProjectBuilder b;
    CUG* a = b.AddModule(b.Root(), u"Test Osc");
    CUG* c = b.AddModule(b.Root(), u"Test Osc");
    Recorder ra, rc;
    a->AddListener(&ra);
    c->AddListener(&rc);
    a->SetSelected(true, false);
    c->SetSelected(true, true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    c->SetSelected(true, true);
    EXPECT_EQ(ra.picked, (std::vector<intptr_t>{1, 0}));
    EXPECT_EQ(rc.picked, (std::vector<intptr_t>{1}));
}

TEST(Containers, GeometryAndPrograms)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    box->OffsetRect(128, 5, 5);
    EXPECT_EQ(box->GetPanelGroupPosition(), (DocPoint{-99999, -99999}));
    box->SetPanelGroupPosition(10, 10);
    box->OffsetRect(128, 5, -5);
    EXPECT_EQ(box->GetPanelGroupPosition(), (DocPoint{15, 5}));
    EXPECT_EQ(box->GetViewPlacement(128), (DocRect{30, 30, 530, 330}));
    EXPECT_EQ(box->GetViewPlacement(256), (DocRect{0, 0, 500, 400}));
    EXPECT_EQ(box->GetViewPlacement(512), DocRect{});

    CContainer* root = b.Root();
    ASSERT_NE(root->GetOwnPatchManager(), nullptr);
    EXPECT_EQ(box->GetOwnPatchManager(), nullptr);
    EXPECT_EQ(box->GetPatchManager(), root->GetOwnPatchManager());
    root->SetProgramName(u"Lead");
    root->CopyCurrentProgram(3, 5);
    EXPECT_EQ(root->GetProgramNameIndexed(3), u"(Copy 1) Lead");
    EXPECT_EQ(root->GetProgramNameIndexed(5), u"(Copy 3) Lead");
    EXPECT_FALSE(box->IgnoresProgramChange());
    CContainer* inner = b.AddContainer(box, u"Inner");
    box->GetPlug(3)->SetDefault(u"1");  // "Ignore Program Change"
    EXPECT_TRUE(box->IgnoresProgramChange());
    EXPECT_TRUE(inner->IgnoresProgramChange());
    EXPECT_FALSE(root->IgnoresProgramChange());
    EXPECT_EQ(box->GetDescriptionCaption(), u" 'Box'");  // the type's name is empty (no string table entry)
}

TEST(ModulesWithoutType, OldRecordsAreGuarded)
{
    RegisterTestModuleTypes();
    // A module of a file without type records (version 110000), holding one
    // auto-duplicating spare pin whose description comes from the file.
    ArchiveBytes bytes;
    bytes.NewClass("CUG", 1).Count(1).NewClass("CPlug4", 1).NewClass("InterfaceObject", 1);
    bytes.Int(DR_IN).Text(u"Spare").Text(u"0").Text(u"").Int(IO_AUTO_DUPLICATE | IO_AUTO_RENAME).Int(DT_FSAMPLE);
    bytes.Int(0).Int(-1).Int(0).Text(u"").Count(0);
    bytes.Text(u"Old").Short(0).Int(0).Int(0).Int(0).Int(0);
    ProjectFileVersionScope scope(110000);
    LoadArchive archive(bytes);
    auto* module = dynamic_cast<CUG*>(archive.ar().ReadObject(RUNTIME_CLASS(CUG)));
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->GetType(), nullptr);
    auto* spare = static_cast<CPlug4*>(module->GetPlug(0));
    auto* fileDescription = spare->InnermostDescription();

    ProjectBuilder b;
    b.Root()->AddChild(module);
    module->LinkToContainer(b.Root());
    module->RelinkModuleInfo(true);  // no type: the pin takes a copy of the file's description
    delete fileDescription;
    module->RegisterHandle(false);
    module->Attach(true);
    EXPECT_EQ(module->GetModuleFlags(), 0);
    EXPECT_EQ(module->CreateDspModule(), nullptr);
    EXPECT_FALSE(module->ShowTitleOnPanel());
    EXPECT_EQ(module->GetDescriptionCaption(), u" 'Old'");

    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    b.Connect(b.Root(), PinNamed(osc, u"Out"), module->GetPlug(0));
    ASSERT_EQ(module->GetPlugCount(), 2);
    EXPECT_EQ(module->GetPlug(0)->GetName(), u"Out");
    EXPECT_TRUE(module->GetPlug(1)->IsSpare());
}

TEST(MalformedProjects, OwnershipLoopsAndDuplicatesAreRefused)
{
    StartUpGlobals();
    // A container that lists itself and the same module twice, and a wire
    // whose pins do not list it.
    ArchiveBytes bytes;
    bytes.NewClass("CContainer", 95).NullObject().Int(1).Int(0).Text(u"Box").Short(0).Int(0).Int(0).Int(0).Int(0);
    bytes.Byte(0).NullObject();
    bytes.ObjectRef(2);                                          // the container itself
    bytes.NewClass("CUG", 1).NullObject().Int(2).Int(1);         // class 3, module 4 with one pin
    bytes.NewClass("CPlug4", 1).NewClass("InterfaceObject", 1);  // classes 5, 7; pin 6, description 8
    bytes.Int(DR_OUT).Text(u"Out").Text(u"").Text(u"").Int(0).Int(DT_FSAMPLE).Int(0).Int(-1).Int(0).Text(u"").Count(0);
    bytes.Text(u"M").Short(0).Int(0).Int(0).Int(0).Int(0);
    bytes.ObjectRef(4);                                                         // the module again
    bytes.NewClass("CLine2", 1).NullObject().Int(3).ObjectRef(6).ObjectRef(6);  // a wire from the pin to itself
    bytes.NullObject();
    bytes.Int(0).Int(0).Int(0).Int(0).Int(30).Int(30).Int(530).Int(330).Int(0).Int(0).Int(500).Int(400);
    bytes.Int(0).Int(0).Int(0).Int(0).Int(0).Text(u"default").Byte(0).Int(0).Int(0);

    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    std::unique_ptr<CContainer> box(dynamic_cast<CContainer*>(archive.ar().ReadObject(RUNTIME_CLASS(CContainer))));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(box->Children().GetCount(), 2);  // the module once, and the wire
    box->LinkToContainer(nullptr);
    POSITION pos = box->GetFirstModulePosition();
    CUG* module = pos ? box->GetNextModule(pos) : nullptr;
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetPlug(0)->GetWireCount(), 0);  // the pin never listed the wire
    auto* description = static_cast<CPlug4*>(module->GetPlug(0))->InnermostDescription();
    box.reset();  // the wire, whose ends were dropped, and the module go without touching freed pins
    delete description;
}

namespace {
struct TextRecorder : Notifiable {
    std::vector<CString> texts;
    void OnNotify(Notifier* sender, int code, void* data) override
    {
        if (code == NOTIFY_TEXT) texts.push_back(*static_cast<CString*>(data));
        if (code == NOTIFY_GONE) sender->RemoveListener(this);
    }
};
}  // namespace

TEST(Containers, ProcessingObjectOfAModule)
{
    ProjectBuilder b;
    CContainer* box = b.AddContainer(b.Root(), u"Box");
    CUG* io = box->EnsureIOModule();
    io->SetTitle(u"IO");
    std::unique_ptr<ug_base> dsp(io->CreateDspModule());
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(io->GetDspModule(), dsp.get());
    TextRecorder recorder;
    io->AddListener(&recorder);
    io->PublishDspInfo();
    EXPECT_EQ(recorder.texts, (std::vector<CString>{u"?IO"}));
    // Without processing pins built yet, no pin reaches one.
    EXPECT_EQ(io->GetDspPlug(io->GetPlug(0)), nullptr);
    io->PassPlugValueToDsp(io->GetPlug(0));
    box->ForgetDspModule();
    EXPECT_EQ(io->GetDspModule(), nullptr);

    box->SetDisabled(true);
    EXPECT_TRUE(io->IsDisabled());
    EXPECT_EQ(io->CreateDspModule(), nullptr);
}

TEST(Containers, ChunksRoundTripAndDamagedHostBytesAreHarmless)
{
    ProjectBuilder b;
    CContainer* root = b.Root();
    root->SetProgram(2);
    void* data = nullptr;
    const int size = root->GetChunk(&data, false);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    void* again = nullptr;
    EXPECT_EQ(root->GetChunk(&again, false), size);  // the first buffer is replaced
    // The answer says whether the block was taken.
    EXPECT_EQ(root->SetChunk(bank.data(), static_cast<int>(bank.size()), false), 1);
    for (size_t cut = 0; cut < bank.size(); ++cut)
        EXPECT_EQ(root->SetChunk(bank.data(), static_cast<int>(cut), false), 0);
    const uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    EXPECT_EQ(root->SetChunk(junk, sizeof junk, true), 0);
    // A container without a patch manager has no chunk.
    CContainer* box = b.AddContainer(root, u"Box");
    EXPECT_EQ(box->GetChunk(&data, true), 0);
    EXPECT_EQ(data, nullptr);
}

TEST(Containers, DynamicPinOwnsItsDescription)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CPlugSdk2Dynamic* pin = CPlugSdk2Dynamic::Create(osc, u"Extra", DT_BOOL, DR_OUT, false);
    ASSERT_EQ(osc->GetPlugCount(), 5);
    EXPECT_EQ(pin->GetPlugId(), 4);
    EXPECT_EQ(pin->GetName(), u"Extra");
    EXPECT_TRUE(pin->IsUiCommunication());
    EXPECT_NE(pin->GetGuiVariable(), nullptr);
    pin->SetName(u"Renamed");
    EXPECT_EQ(pin->GetName(), u"Renamed");
    osc->RemovePlug(pin);  // the sanitizer build checks the description goes with it
    EXPECT_EQ(osc->GetPlugCount(), 4);
}

namespace {
// Objects made by a load that fails stay unowned; the leak checker is told
// not to count them for these deliberately broken files.
struct LeakIgnored {
#if VN_ADDRESS_SANITIZER
    LeakIgnored()
    {
        __lsan_disable();
    }
    ~LeakIgnored()
    {
        __lsan_enable();
    }
#else
    ~LeakIgnored() {}
#endif
};

// The pins or list a test file holds, freed when the file loads.
void FreeList(CObject* object)
{
    auto* list = dynamic_cast<CObList*>(object);
    if (!list) return;
    std::vector<IPlugDescriptionDecorator*> roots;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* pin = dynamic_cast<CPlug4*>(list->GetNext(pos));
        if (!pin) continue;
        if (auto* root = pin->InnermostDescription();
            root && std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
        delete pin;
    }
    for (auto* root : roots) delete root;
    delete list;
}

bool LoadRefused(const ArchiveBytes& bytes)
{
    LeakIgnored ignored;
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    try {
        FreeList(archive.ar().ReadObject(nullptr));
    } catch (CArchiveException& e) {
        return e.m_cause == CArchiveException::badClass;
    }
    return false;
}
}  // namespace

TEST(MalformedProjects, DescriptionChainsThatLoopOrShareAnElementAreRefused)
{
    StartUpGlobals();
    AfxRegisterClass(RUNTIME_CLASS(CObList));
    // A name decorator whose inner element is itself.
    ArchiveBytes self;
    self.NewClass("Plug_decorator_namable", 1).ObjectRef(2).Text(u"x");
    EXPECT_TRUE(LoadRefused(self));

    // Two decorators that are each other's inner element.
    ArchiveBytes loop;
    loop.NewClass("Plug_decorator_namable", 1).NewClass("Plug_decorator_default", 1).ObjectRef(2).Text(u"d").Text(u"n");
    EXPECT_TRUE(LoadRefused(loop));

    // Two pins whose chains share one decorator (it would be freed twice).
    ArchiveBytes shared;
    shared.NewClass("CObList", 0).Count(2);
    shared.NewClass("CPlug4", 1).NewClass("Plug_decorator_namable", 1).NewClass("InterfaceObject", 1);
    shared.Int(DR_IN).Text(u"P").Text(u"").Text(u"").Int(0).Int(DT_FLOAT).Int(0).Int(-1).Int(0).Text(u"");
    shared.Text(u"n").Count(0);
    ArchiveBytes sharedRoot = shared;
    shared.ClassRef(3).ObjectRef(6).Count(0);  // a second pin, same decorator
    EXPECT_TRUE(LoadRefused(shared));
    // Sharing the type's description is how every file is written.
    sharedRoot.ClassRef(3).ObjectRef(8).Count(0);
    EXPECT_FALSE(LoadRefused(sharedRoot));
}
