// The small document-module classes: each loads from hand-written archive
// bytes under its own class name, stores the same bytes again, and differs
// from the plain module document only where it should.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/CControlPlugs.h"
#include "document/CSwitch.h"
#include "document/CUG2.h"
#include "document/CreateUg2DocObject.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/ProjectFileVersion.h"
#include "document/control_ob.h"
#include "engine/FourCharCode.h"
#include "parameters/CMidiAutomator.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/EngineHarness.h"

using namespace vn::testkit;

namespace {

// The constructor does the work, so start-up runs while this file's statics are initialised,
// before gtest enters a test body.
struct Registered {
    Registered() { StartUpGlobals(); }
};
const Registered registered;

// Reads one object and hands it to the caller, who then owns it. The result is null when the
// archive gave no object or one that is not a T; the unwanted object is deleted here. remaining is
// filled before the type check, so it is valid even when the result is null.
template <class T>
std::unique_ptr<T> Load(const ArchiveBytes& bytes, uint64_t* remaining = nullptr)
{
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    CObject* object = archive.ar().ReadObject(nullptr);
    if (remaining) *remaining = archive.Remaining();
    auto* typed = dynamic_cast<T*>(object);
    if (!typed) delete object;
    return std::unique_ptr<T>(typed);
}

// WriteObject puts the class tag in front of the fields, which is why the result can be compared
// with bytes that begin with NewClass.
std::vector<uint8_t> Store(const CObject* object)
{
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    return StoreBytes([&](CArchive& ar) { ar.WriteObject(object); });
}

// Gives the cause of a failed load, or none when the load succeeds. Only CArchiveException is
// caught; another exception type leaves the function and fails the test.
int LoadFailure(const ArchiveBytes& bytes)
{
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    try {
        // When ReadObject throws, delete is not reached; when it succeeds, the object is freed at
        // once because only the cause matters here.
        delete archive.ar().ReadObject(nullptr);
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

ArchiveBytes& Rect(ArchiveBytes& b, const DocRect& r)
{
    // The order left, top, right, bottom is the archive order. Returning b lets a caller append
    // the next field, as in Rect(...).Int(-1).
    return b.Int(r.left).Int(r.top).Int(r.right).Int(r.bottom);
}

// The plain module part (no type, handle 5, no pins, named, enabled, its
// structure rectangle) as the current version writes it.
ArchiveBytes& ModulePart(ArchiveBytes& b, const char16_t* name)
{
    b.NullObject().Int(5).Int(0).Text(name).Short(0);
    return Rect(b, {1, 2, 3, 4});
}

// Differs from the structure rectangle {1, 2, 3, 4} and from the default {0, 0, 20, 20}, so a
// mix-up of the rectangles shows up in a comparison.
constexpr DocRect kPanel{10, 20, 110, 70};

// Keeps what a notifier sends.
struct Listener : Notifiable {
    void OnNotify(Notifier*, int code, void* data) override
    {
        codes.push_back(code);
        // For NOTIFY_RECT the data pointer itself carries the view kind as an integer. It must not
        // be dereferenced.
        if (code == NOTIFY_RECT) rect_kinds.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
        if (code == NOTIFY_SDK_DATA) {
            const auto* block = static_cast<const SdkDataBlock*>(data);
            sdk_id = block->id;
            // Copied out during the call, so the later checks do not depend on the sender's block
            // still existing.
            sdk_bytes.assign(block->bytes, block->bytes + block->size);
        }
    }
    std::vector<int> codes;
    std::vector<int> rect_kinds;
    // Stays -1 until a data block arrives.
    int32_t sdk_id = -1;
    std::vector<uint8_t> sdk_bytes;
};

TEST(SmallDocumentClasses, PlainOnesLoadAndStoreUnderTheirOwnNames)
{
    // CControlPlugs, CMidiAutomator and CSwitch add nothing to the archive.
    const char* names[] = {"CControlPlugs", "CMidiAutomator", "CSwitch"};
    for (const char* name : names) {
        ArchiveBytes bytes;
        bytes.NewClass(name, 1);
        ModulePart(bytes, u"Plain");
        // Starts at 1, so the 0 expected below can only have been written by Load.
        uint64_t remaining = 1;
        auto module = Load<CUG>(bytes, &remaining);
        ASSERT_NE(module, nullptr) << name;
        EXPECT_EQ(remaining, 0u) << name;
        // The object was loaded as the base class CUG, so the runtime class is what shows that the
        // class named in the archive was created.
        EXPECT_STREQ(module->GetRuntimeClass()->m_lpszClassName, name);
        EXPECT_EQ(module->GetTitle(), u"Plain");
        EXPECT_EQ(Store(module.get()), bytes.bytes()) << name;
    }
}

TEST(SmallDocumentClasses, ControlPlugsHasNoFeaturesAndHearsNoMessages)
{
    Module_Info* type = LookupModuleInfo(CString(u"Control Plugs"));
    ASSERT_NE(type, nullptr);
    std::unique_ptr<CUG> module(type->CreateDocObject());
    ASSERT_NE(dynamic_cast<CControlPlugs*>(module.get()), nullptr);
    FeatureInfo info;
    EXPECT_FALSE(module->GetFeature(0, info));
    // "refr" neither refreshes nor clears the pending flag.
    ASSERT_TRUE(module->RequestRefresh());
    DeliverGuiMessage({module->GetHandle(), MakeFourCC("refr"), {}}, *module);
    EXPECT_TRUE(module->IsRefreshPending());
}

TEST(SmallDocumentClasses, ControlObBaseKeepsItsReferenceAndPanelRectangle)
{
    // The reference here names the object itself (index 2: class 1,
    // object 2).
    ArchiveBytes bytes;
    bytes.NewClass("control_ob_base", 1);
    // The reference stands between the module part and the panel rectangle. It can only resolve to
    // the object being read if the archive enters that object in its table before reading its
    // fields.
    ModulePart(bytes, u"Knob").ObjectRef(2);
    Rect(bytes, kPanel);
    uint64_t remaining = 1;
    auto module = Load<control_ob_base>(bytes, &remaining);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(module->GetReference(), module.get());
    EXPECT_EQ(module->GetRect(VIEW_PANEL), kPanel);
    EXPECT_EQ(module->GetRect(VIEW_STRUCTURE), (DocRect{1, 2, 3, 4}));
    // Equal bytes also mean that the self reference goes out as index 2 again and not as a second
    // copy of the object.
    EXPECT_EQ(Store(module.get()), bytes.bytes());
    EXPECT_EQ(control_ob_base().GetRect(VIEW_PANEL), (DocRect{0, 0, 20, 20}));
}

TEST(SmallDocumentClasses, ControlObBaseSetRectKeepsEachKindApart)
{
    control_ob_base module;
    Listener listener;
    module.AddListener(&listener);
    // Only the structure view is set at first, so the panel must still show its default of {0, 0,
    // 20, 20}.
    module.SetRect(VIEW_STRUCTURE, {5, 5, 9, 9});
    EXPECT_EQ(module.GetRect(VIEW_PANEL), (DocRect{0, 0, 20, 20}));
    EXPECT_EQ(module.GetRect(VIEW_STRUCTURE), (DocRect{5, 5, 9, 9}));
    module.SetRect(VIEW_PANEL, kPanel);
    module.SetRect(VIEW_PANEL, kPanel);  // unchanged: no notification
    EXPECT_EQ(module.GetRect(VIEW_PANEL), kPanel);
    EXPECT_EQ(module.GetRect(VIEW_STRUCTURE), (DocRect{5, 5, 9, 9}));
    // Three of the SetRect calls lead to two entries: one for the structure view, one for the
    // first panel call and none for the repeated one.
    EXPECT_EQ(listener.rect_kinds, (std::vector<int>{VIEW_STRUCTURE, VIEW_PANEL}));
}

TEST(SmallDocumentClasses, ControlObReadsAndDropsItsRecords)
{
    // A list that starts with -1 is one int32; otherwise records of three
    // until the -1. Either way the object stores the empty list.
    ArchiveBytes empty;
    empty.NewClass("control_ob", 1);
    ModulePart(empty, u"Old").NullObject();
    Rect(empty, kPanel).Int(-1);
    ArchiveBytes full;
    full.NewClass("control_ob", 1);
    ModulePart(full, u"Old").NullObject();
    // Seven values follow the panel rectangle. Remaining must be 0 afterwards, so the reader has
    // to take the closing -1 values as well as the records.
    Rect(full, kPanel).Int(7).Int(8).Int(9).Int(0).Int(-1).Int(-1).Int(-1);
    for (const ArchiveBytes* bytes : {&empty, &full}) {
        uint64_t remaining = 1;
        auto module = Load<control_ob>(*bytes, &remaining);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(remaining, 0u);
        EXPECT_EQ(module->GetRect(VIEW_PANEL), kPanel);
        FeatureInfo info;
        EXPECT_FALSE(module->GetFeature(0, info));
        // Both inputs are compared with the empty form. For the first that is a plain round trip;
        // for the second it shows that 7, 8, 9 and the rest are not kept.
        EXPECT_EQ(Store(module.get()), empty.bytes());
    }
}

TEST(SmallDocumentClasses, ARecordCutShortIsAnEndOfFile)
{
    ArchiveBytes rect_short;
    rect_short.NewClass("control_ob_base", 1);
    // Two of the panel rectangle's four values are present, so the archive ends in the middle of
    // it.
    ModulePart(rect_short, u"Knob").NullObject().Int(1).Int(2);
    EXPECT_EQ(LoadFailure(rect_short), CArchiveException::endOfFile);
    ArchiveBytes list_short;
    list_short.NewClass("control_ob", 1);
    ModulePart(list_short, u"Old").NullObject();
    // The list starts with 7 and not -1, so the reader has to go on past the 8, where the bytes
    // end.
    Rect(list_short, kPanel).Int(7).Int(8);
    EXPECT_EQ(LoadFailure(list_short), CArchiveException::endOfFile);
    ArchiveBytes gui_short;
    gui_short.NewClass("CUG2", 1);
    // CUG2 has no reference field, so the rectangle follows the module part directly; again only
    // two of its four values are there.
    ModulePart(gui_short, u"Gui").Int(0).Int(0);
    EXPECT_EQ(LoadFailure(gui_short), CArchiveException::endOfFile);
}

TEST(SmallDocumentClasses, CUG2KeepsItsPanelRectangle)
{
    ArchiveBytes bytes;
    bytes.NewClass("CUG2", 1);
    ModulePart(bytes, u"Gui");
    Rect(bytes, kPanel);
    uint64_t remaining = 1;
    auto module = Load<CUG2>(bytes, &remaining);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(module->GetRect(VIEW_PANEL), kPanel);
    EXPECT_EQ(Store(module.get()), bytes.bytes());
    // A panel rectangle does not reach the structure view.
    module->SetRect(VIEW_PANEL, {0, 0, 1, 1});
    EXPECT_EQ(module->GetRect(VIEW_STRUCTURE), (DocRect{1, 2, 3, 4}));
    // A new CUG2 starts with an all-zero panel, unlike the 20 by 20 one of control_ob_base.
    EXPECT_EQ(CUG2().GetRect(VIEW_PANEL), DocRect{});
}

TEST(SmallDocumentClasses, CUG2HandsDataBlocksToItsListeners)
{
    CUG2 module;
    Listener listener;
    module.AddListener(&listener);
    // The message is addressed to the module's own handle, and the payload is moved into it.
    auto sdk = [&](std::vector<uint8_t> payload) {
        DeliverGuiMessage({module.GetHandle(), MakeFourCC("sdk"), std::move(payload)}, module);
    };
    // Builds the 8-byte head of a block: the id at offset 0 and the size at offset 4, in the
    // machine's own byte order.
    auto header = [](int32_t id, int32_t size) {
        std::vector<uint8_t> p(8);
        std::memcpy(p.data(), &id, 4);
        std::memcpy(p.data() + 4, &size, 4);
        return p;
    };
    // Size 0 still notifies, with an empty block.
    sdk(header(3, 0));
    EXPECT_EQ(listener.codes, (std::vector<int>{NOTIFY_SDK_DATA}));
    EXPECT_EQ(listener.sdk_id, 3);
    EXPECT_TRUE(listener.sdk_bytes.empty());
    std::vector<uint8_t> three = header(4, 3);
    // The payload is now 11 bytes, 8 of head and 3 of data, which matches the size of 3 in the
    // head.
    three.insert(three.end(), {0xA1, 0xB2, 0xC3});
    sdk(three);
    EXPECT_EQ(listener.sdk_id, 4);
    EXPECT_EQ(listener.sdk_bytes, (std::vector<uint8_t>{0xA1, 0xB2, 0xC3}));
    // Sizes beyond the message, or negative, are refused.
    sdk(header(5, 100));
    sdk(header(6, -1));
    EXPECT_EQ(listener.codes.size(), 2u);
    EXPECT_EQ(listener.sdk_id, 4);
}

TEST(SmallDocumentClasses, GuiModuleTypesMakeCUG2Documents)
{
    // The type found by name goes straight to the factory function; the unique_ptr owns the
    // document object it returns.
    std::unique_ptr<CUG> module(CreateUg2DocObject(LookupModuleInfo(CString(u"VN Patch Automator"))));
    EXPECT_STREQ(module->GetRuntimeClass()->m_lpszClassName, "CUG2");
}

}  // namespace
