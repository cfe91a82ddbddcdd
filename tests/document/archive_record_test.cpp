// Hand-written archive bytes pin the record of each document class, and a
// table per class walks the file-version gates in both directions.
#include <gtest/gtest.h>

#include <functional>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/PlugDescriptionSelfContained.h"
#include "document/Plug_decorator_autoduplicate.h"
#include "document/Plug_decorator_default.h"
#include "document/Plug_decorator_namable.h"
#include "document/Plug_decorator_sdk2.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"

using namespace vn::testkit;

namespace {
// Constructing the namespace-scope object of this type runs StartUpGlobals once during static
// initialisation, so it has finished before a test body in this file starts.
struct Registered {
    Registered() { StartUpGlobals(); }
};
const Registered registered;

// Reads a single object from the bytes with the given file version in force. The caller owns the
// result, which is null when the object read is not a T. Exceptions from ReadObject pass straight
// through.
template <class T>
std::unique_ptr<T> Load(const ArchiveBytes& bytes, int32_t version, uint64_t* remaining = nullptr)
{
    ProjectFileVersionScope scope(version);
    LoadArchive archive(bytes);
    CObject* object = archive.ar().ReadObject(nullptr);
    // Taken while the archive still exists. Zero means the reader used up the whole record, so a
    // gate that skips a field shows up even when the values look right.
    if (remaining) *remaining = archive.Remaining();
    return std::unique_ptr<T>(dynamic_cast<T*>(object));
}

// Counterpart of Load. Comparing its result with the bytes that were loaded checks the write-side
// gates against the same hand-written record.
std::vector<uint8_t> Store(const CObject* object, int32_t version)
{
    ProjectFileVersionScope scope(version);
    return StoreBytes([&](CArchive& ar) { ar.WriteObject(object); });
}

ArchiveBytes& Rect(ArchiveBytes& b, int l, int t, int r, int bottom)
{
    return b.Int(l).Int(t).Int(r).Int(bottom);
}

// The fields of an InterfaceObject after its class tag.
ArchiveBytes& DescriptionFields(ArchiveBytes& b)
{
    return b.Int(DR_IN)
        .Text(u"Level")
        .Text(u"5")
        .Text(u"0 0 10 0")
        .Int(0x10000)
        .Int(DT_FLOAT)
        .Int(2)
        .Int(0)
        .Int(0)
        .Text(u"");
}

// The parts of the document records, field by field as the file versions
// gate them.
ArchiveBytes& DocObPart(ArchiveBytes& b, int32_t v, int32_t handle)
{
    // The two gates leave a gap: versions 59 to 110000 write nothing here. At 58 there is just the
    // null object, at 110001 a null object followed by the handle.
    if (v > 110000) b.NullObject().Int(handle);
    if (v < 59) b.NullObject();  // the dropped parent reference
    return b;
}

// Up to version 36 the record is only pin count, name and the short. Version 37 puts the null
// parent in front and the rectangle at the end. Handle 77 differs from the -1 a module has when
// none is stored, so reading it back shows it came from the bytes.
ArchiveBytes& ModulePart(ArchiveBytes& b, int32_t v, const char16_t* name)
{
    if (v > 36) DocObPart(b, v, 77);
    if (v > 110000)
        b.Int(0);  // pin count
    else
        b.Count(0);  // pins as an object list
    b.Text(name).Short(1);
    if (v > 36) Rect(b, 1, 2, 3, 4);
    return b;
}

ArchiveBytes& ContainerPart(ArchiveBytes& b, int32_t v)
{
    ModulePart(b, v, u"Box");
    // An empty child list has three forms: version 9 stores an object list with count 0, version
    // 10 an integer 0, and version 95321 a null object in place of a count.
    if (v <= 9) {
        b.Count(0);
    } else {
        // At 95270 one null object stands before the children. At 111341 a byte comes first,
        // giving byte 1, this null object, then the null object that ends the children.
        if (v > 95269) {
            if (v > 111340) b.Byte(1);  // controls on parent
            b.NullObject();             // no patch manager
        }
        if (v < 95321)
            b.Int(0);  // child count
        else
            b.NullObject();  // end of children
    }
    if (v > 94950) Rect(b, 5, 6, 7, 8);         // panel rectangle
    Rect(b, 30, 30, 530, 330);                  // panel-view placement
    Rect(b, 0, 0, 500, 400);                    // structure-view placement
    if (v > 27) b.Int(0).Int(0).Int(0).Int(0);  // view origins
    if (v > 8) b.Int(0x100);                    // open views
    if (v > 47) b.Text(u"default");
    if (v > 49 && v < 95270) b.Count(0).Int(0);  // old program names, current program
    if (v > 94950) {
        // The position is nested here but has a later gate: 94951 ends with the byte alone, 110001
        // adds the point 40, 50.
        b.Byte(1);  // hide spare
        if (v > 110000) b.Int(40).Int(50);
    }
    return b;
}
}  // namespace

TEST(ArchiveRecords, WireRecord)
{
    ArchiveBytes bytes;
    bytes.NewClass("CLine2", 1).NullObject().Int(42).NullObject().NullObject();
    uint64_t remaining = 1;
    auto wire = Load<CLine2>(bytes, CURRENT_FILE_VERSION, &remaining);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(wire->GetHandle(), 42);
    EXPECT_EQ(wire->GetFrom(), nullptr);
    EXPECT_EQ(Store(wire.get(), CURRENT_FILE_VERSION), bytes.bytes());
}

TEST(ArchiveRecords, WireVersionGates)
{
    struct Case {
        int32_t version;
        std::function<void(ArchiveBytes&)> body;
    };
    // The versions sit next to the gates of the base part: 36 has just the two ends of the wire,
    // 37 adds the null parent, 59 is without it again, and 110001 puts a null object and handle -1
    // before the ends.
    const Case cases[] = {
        {36, [](ArchiveBytes& b) { b.NullObject().NullObject(); }},
        {37, [](ArchiveBytes& b) { b.NullObject().NullObject().NullObject(); }},  // parent reference
        {59, [](ArchiveBytes& b) { b.NullObject().NullObject(); }},
        {110000, [](ArchiveBytes& b) { b.NullObject().NullObject(); }},
        {110001, [](ArchiveBytes& b) { b.NullObject().Int(-1).NullObject().NullObject(); }},
    };
    for (const Case& k : cases) {
        ArchiveBytes bytes;
        bytes.NewClass("CLine2", 1);
        k.body(bytes);
        uint64_t remaining = 1;
        auto wire = Load<CLine2>(bytes, k.version, &remaining);
        ASSERT_NE(wire, nullptr) << k.version;
        EXPECT_EQ(remaining, 0u) << k.version;
        EXPECT_EQ(Store(wire.get(), k.version), bytes.bytes()) << k.version;
    }
}

TEST(ArchiveRecords, PinWithDescriptionDecoratorsAndWires)
{
    // CPlug4 -> name -> default -> pin id -> the type's description; no wires.
    ArchiveBytes bytes;
    // Each object is nested in the one before it: a decorator's class tag is followed at once by
    // the object it wraps, so no decorator field appears until the description is complete.
    bytes.NewClass("CPlug4", 1)
        .NewClass("Plug_decorator_namable", 1)
        .NewClass("Plug_decorator_default", 1)
        .NewClass("Plug_decorator_autoduplicate", 1)
        .NewClass("InterfaceObject", 1);
    // The nesting unwinds here, so fields come innermost first: 7 belongs to the pin id decorator,
    // 8 to the default, Gain to the name. The final count is the pin's empty wire list.
    DescriptionFields(bytes).Int(7).Text(u"8").Text(u"Gain").Count(0);
    uint64_t remaining = 1;
    auto pin = Load<CPlug4>(bytes, CURRENT_FILE_VERSION, &remaining);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(pin->GetName(), u"Gain");
    EXPECT_EQ(pin->GetDefault(), u"8");
    EXPECT_EQ(pin->GetPlugId(), 7);
    EXPECT_EQ(pin->GetDatatype(), DT_FLOAT);
    EXPECT_TRUE(pin->IsStored());
    EXPECT_EQ(pin->GetValueRange(), (ValueRange{0, 0, 10, 0}));
    EXPECT_EQ(Store(pin.get(), CURRENT_FILE_VERSION), bytes.bytes());
    // The archived description is not the pin's: the test frees it.
    std::unique_ptr<IPlugDescriptionDecorator> root(pin->InnermostDescription());
    // The pin is declared before root, so scope exit alone would free the description first.
    // Resetting the pin here lets it go while the description its decorators wrap still exists.
    pin.reset();
}

TEST(ArchiveRecords, GuiBindingDecoratorVersionGate)
{
    for (int32_t version : {111379, 111380}) {
        ArchiveBytes bytes;
        bytes.NewClass("Plug_decorator_sdk2", 1).NewClass("PlugDescriptionSelfContained", 1);
        bytes.Int(3).Byte(2).Text(u"Dyn").Int(DT_BOOL).Int(DR_OUT);  // any non-zero byte is true
        if (version >= 111380) bytes.Int(12);
        ProjectFileVersionScope scope(version);
        LoadArchive archive(bytes);
        // Held by a plain pointer, unlike the results of Load, because the chain is freed by
        // Release below and not by a smart pointer.
        auto* decorator = dynamic_cast<Plug_decorator_sdk2*>(archive.ar().ReadObject(nullptr));
        ASSERT_NE(decorator, nullptr);
        EXPECT_EQ(archive.Remaining(), 0u);
        EXPECT_EQ(decorator->OwnParameterId(), version >= 111380 ? 12 : -1);
        IPlugDescriptionDecorator* root = decorator->GetInner();
        EXPECT_EQ(root->GetName(nullptr), u"Dyn");
        EXPECT_TRUE(root->IsMinimised(nullptr));
        EXPECT_EQ(root->GetPlugId(nullptr), 3);
        if (version >= 111380) {
            // The stored minimised byte is 0 or 1.
            ArchiveBytes canonical;
            // The loaded record held 2 in the minimised byte, so the stored bytes differ from it
            // there and need a reference of their own.
            canonical.NewClass("Plug_decorator_sdk2", 1).NewClass("PlugDescriptionSelfContained", 1);
            canonical.Int(3).Byte(1).Text(u"Dyn").Int(DT_BOOL).Int(DR_OUT).Int(12);
            EXPECT_EQ(Store(decorator, version), canonical.bytes());
        }
        decorator->Release(nullptr);  // frees the chain, its own root included
    }
}

TEST(ArchiveRecords, BoundaryPinPairReferencesItsPartner)
{
    ArchiveBytes bytes;
    // Each new class and each object takes one index: class CPlugIO4 is 1, the first pin 2, class
    // InterfaceObject 3 and the description 4.
    bytes.NewClass("CPlugIO4", 1).NewClass("InterfaceObject", 1);  // indices 1..4
    DescriptionFields(bytes).Count(0).Word(DR_OUT).Word(DT_ENUM);
    // The partner is stored inside the first pin's record. It reuses class 1, shares the
    // description through index 4 and points back to the first pin through index 2. The back
    // reference can be resolved because an archive gives an object its index before reading its
    // fields.
    bytes.ClassRef(1).ObjectRef(4).Count(0).Word(DR_IN).Word(DT_ENUM).ObjectRef(2);  // partner, index 5
    uint64_t remaining = 1;
    auto first = Load<CPlugIO4>(bytes, CURRENT_FILE_VERSION, &remaining);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(remaining, 0u);
    CPlugIO4* second = first->GetPartner();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPartner(), first.get());
    EXPECT_EQ(first->GetDirection(), DR_OUT);
    EXPECT_EQ(second->GetDirection(), DR_IN);
    EXPECT_EQ(second->GetDatatype(), DT_ENUM);
    EXPECT_EQ(second->InnermostDescription(), first->InnermostDescription());
    EXPECT_EQ(Store(first.get(), CURRENT_FILE_VERSION), bytes.bytes());
    std::unique_ptr<IPlugDescriptionDecorator> root(first->InnermostDescription());
    delete second;
    EXPECT_EQ(first->GetPartner(), nullptr);
    first.reset();
}

TEST(ArchiveRecords, ModuleVersionGates)
{
    for (int32_t version : {36, 37, 58, 59, 110000, 110001, CURRENT_FILE_VERSION}) {
        ArchiveBytes bytes;
        bytes.NewClass("CUG", 1);
        ModulePart(bytes, version, u"Osc");
        uint64_t remaining = 1;
        auto module = Load<CUG>(bytes, version, &remaining);
        ASSERT_NE(module, nullptr) << version;
        EXPECT_EQ(remaining, 0u) << version;
        EXPECT_EQ(module->GetTitle(), u"Osc");
        EXPECT_TRUE(module->IsOwnDisabled());
        EXPECT_EQ(module->GetRect(256), version > 36 ? (DocRect{1, 2, 3, 4}) : DocRect{});
        EXPECT_EQ(module->GetHandle(), version > 110000 ? 77 : -1) << version;
        EXPECT_EQ(Store(module.get(), version), bytes.bytes()) << version;
    }
}

TEST(ArchiveRecords, ModuleRectangleCutShortIsAnEndOfFile)
{
    ArchiveBytes bytes;
    bytes.NewClass("CUG", 1);
    // The record stops after two of the rectangle's four integers, so everything before the
    // rectangle is complete and the read fails on the third integer.
    DocObPart(bytes, CURRENT_FILE_VERSION, 1).Int(0).Text(u"Osc").Short(0).Int(1).Int(2);
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    try {
        archive.ar().ReadObject(RUNTIME_CLASS(CUG));
        FAIL() << "no exception";
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(ArchiveRecords, ContainerVersionGates)
{
    // Neighbouring versions around the gates in ContainerPart, such as 9 and 10 for the form of
    // the child list. The pair 94810 and 94811 does not change the bytes; it brackets the type
    // lookup checked below.
    const int32_t versions[] = {
        8,     9,     10,    27,    28,    47,    48,     49,     50,     94810,  94811,
        94950, 94951, 95269, 95270, 95320, 95321, 110000, 110001, 111340, 111341, CURRENT_FILE_VERSION};
    for (int32_t version : versions) {
        ArchiveBytes bytes;
        bytes.NewClass("CContainer", 95);
        ContainerPart(bytes, version);
        uint64_t remaining = 1;
        auto box = Load<CContainer>(bytes, version, &remaining);
        ASSERT_NE(box, nullptr) << version;
        EXPECT_EQ(remaining, 0u) << version;
        EXPECT_EQ(box->GetTitle(), u"Box") << version;
        EXPECT_EQ(box->GetControlsOnParent(), version > 111340) << version;
        EXPECT_EQ(box->IsHideSpare(), version > 94950) << version;
        EXPECT_EQ(box->GetRect(128), version > 94950 ? (DocRect{5, 6, 7, 8}) : DocRect{}) << version;
        EXPECT_EQ(box->GetPanelGroupPosition(), version > 110000 ? (DocPoint{40, 50}) : (DocPoint{-99999, -99999}));
        EXPECT_EQ(box->GetOpenViews(), version > 8 ? 0x100 : 0) << version;
        // In versions 50 to 95269 loading leaves the container with a patch manager, although the
        // record holds just an empty name list and a current program. The byte comparison below
        // skips these versions.
        EXPECT_EQ(box->GetOwnPatchManager() != nullptr, version > 49 && version < 95270) << version;
        EXPECT_EQ(box->GetType(), version < 94811 ? LookupModuleInfo(u"Container") : nullptr) << version;
        if (!(version > 49 && version < 95270)) {
            EXPECT_EQ(Store(box.get(), version), bytes.bytes()) << version;
        }
    }
}

TEST(ArchiveRecords, ContainerSchemaIsVersionableButModuleSchemaIsNot)
{
    {
        ArchiveBytes bytes;
        bytes.NewClass("CContainer", 3);
        ContainerPart(bytes, CURRENT_FILE_VERSION);
        auto box = Load<CContainer>(bytes, CURRENT_FILE_VERSION);
        EXPECT_NE(box, nullptr);
    }
    ArchiveBytes bytes;
    // A CUG loads with schema 1 in the tests above. The body here is well formed for the version,
    // so the schema number 2 alone causes the exception.
    bytes.NewClass("CUG", 2);
    ModulePart(bytes, CURRENT_FILE_VERSION, u"Osc");
    ProjectFileVersionScope scope(CURRENT_FILE_VERSION);
    LoadArchive archive(bytes);
    try {
        archive.ar().ReadObject(RUNTIME_CLASS(CUG));
        FAIL() << "no exception";
    } catch (CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
}

TEST(ArchiveRecords, ContainerChildrenLoadModulesReversedBeforeWiresInFileOrder)
{
    // Three modules and two wires, read until the null object.
    ArchiveBytes bytes;
    bytes.NewClass("CContainer", 95);
    ModulePart(bytes, CURRENT_FILE_VERSION, u"Box").Byte(0).NullObject();
    bytes.NewClass("CUG", 1);  // class 3, object 4
    ModulePart(bytes, CURRENT_FILE_VERSION, u"First");
    bytes.NewClass("CLine2", 1).NullObject().Int(1).NullObject().NullObject();  // class 5, object 6
    bytes.ClassRef(3);
    ModulePart(bytes, CURRENT_FILE_VERSION, u"Second");
    bytes.ClassRef(5).NullObject().Int(2).NullObject().NullObject();
    bytes.ClassRef(3);
    ModulePart(bytes, CURRENT_FILE_VERSION, u"Third");
    bytes.NullObject();
    Rect(bytes, 0, 0, 0, 0);
    Rect(bytes, 30, 30, 530, 330);
    Rect(bytes, 0, 0, 500, 400);
    // In order: four view origins, the open views, the text, the hide-spare byte, and the
    // position, with -99999 as the value an unstored position also has.
    bytes.Int(0).Int(0).Int(0).Int(0).Int(0).Text(u"default").Byte(0).Int(-99999).Int(-99999);
    uint64_t remaining = 1;
    auto box = Load<CContainer>(bytes, CURRENT_FILE_VERSION, &remaining);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(remaining, 0u);
    // Lists the children in list order, a module by its title and a wire by its handle as one
    // digit, which works for handles 0 to 9.
    auto order = [](CContainer* c) {
        std::vector<CString> names;
        for (POSITION pos = c->Children().GetHeadPosition(); pos;) {
            auto* child = static_cast<CDocOb*>(c->Children().GetNext(pos));
            names.push_back(dynamic_cast<CLine2*>(child) ? CString(u"wire") + char16_t(u'0' + child->GetHandle())
                                                         : child->GetTitle());
        }
        return names;
    };
    // File order is First, wire1, Second, wire2, Third. The list comes out as if each module went
    // in at the head and each wire at the tail.
    EXPECT_EQ(order(box.get()), (std::vector<CString>{u"Third", u"Second", u"First", u"wire1", u"wire2"}));
    // Stored again (modules first, then wires), the list keeps its order.
    const std::vector<uint8_t> stored = Store(box.get(), CURRENT_FILE_VERSION);
    ArchiveBytes again;
    again.Raw(stored);
    auto back = Load<CContainer>(again, CURRENT_FILE_VERSION);
    ASSERT_NE(back, nullptr);
    // Loading reverses the modules, so the order survives only if they were written from the back
    // of the list: First, Second, Third.
    EXPECT_EQ(order(back.get()), order(box.get()));
}

TEST(ArchiveRecords, DescriptionRecord)
{
    ArchiveBytes bytes;
    bytes.NewClass("InterfaceObject", 1);
    DescriptionFields(bytes);
    auto description = Load<InterfaceObject>(bytes, CURRENT_FILE_VERSION);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->Name(), u"Level");
    EXPECT_EQ(description->Notes(), u"");
    EXPECT_EQ(description->ValueLocation(), nullptr);
    EXPECT_EQ(description->PinId(), 2);
    EXPECT_EQ(Store(description.get(), CURRENT_FILE_VERSION), bytes.bytes());
}
