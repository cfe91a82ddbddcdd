// What a container reads must end up owned: a child list holds document
// objects only, and a boundary pin's partner is a pin of some module. Files
// that break this are refused as damaged.
#include <gtest/gtest.h>

#include <memory>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {

// A container record at the current version; children() writes the list.
template <class Children>
ArchiveBytes ContainerWith(Children children)
{
    ArchiveBytes b;
    b.NewClass("CContainer", 95).NullObject().Int(7).Int(0).Text(u"Box").Short(0);
    b.Int(1).Int(2).Int(3).Int(4);  // module rectangle
    b.Byte(0).NullObject();         // controls on parent, no patch manager
    children(b);
    b.NullObject();                         // end of children
    for (int k = 0; k < 12; ++k) b.Int(0);  // panel, panel-view and structure-view rectangles
    b.Int(0).Int(0).Int(0).Int(0).Int(0).Text(u"default").Byte(0).Int(-99999).Int(-99999);
    b.NullObject();  // no module type records
    return b;
}

int LoadCause(const ArchiveBytes& bytes)
{
    try {
        LoadProject(bytes.bytes());
    } catch (CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

TEST(ContainerChildren, OnlyDocumentObjectsAreTaken)
{
    EXPECT_EQ(LoadCause(ContainerWith([](ArchiveBytes&) {})), -1);  // the frame itself loads
    const ArchiveBytes description = ContainerWith([](ArchiveBytes& b) {
        b.NewClass("InterfaceObject", 1).Int(DR_IN).Text(u"Level").Text(u"5").Text(u"0 0 10 0");
        b.Int(0x10000).Int(DT_FLOAT).Int(2).Int(0).Int(0).Text(u"");
    });
    EXPECT_EQ(LoadCause(description), CArchiveException::badClass);
}

// A module without a type record holding a boundary pin pair that shares
// one archived description. Indices: 1 CContainer, 2 the container, 3 CUG,
// 4 the module, 5 CPlugIO4, 6 its pin, 7 InterfaceObject, 8 the description,
// 9 the partner pin.
ArchiveBytes PairModule(bool partnerListed)
{
    return ContainerWith([partnerListed](ArchiveBytes& b) {
        b.NewClass("CUG", 1).NullObject().Int(8).Int(partnerListed ? 2 : 1);
        b.NewClass("CPlugIO4", 1).NewClass("InterfaceObject", 1).Int(DR_IN).Text(u"Level").Text(u"5");
        b.Text(u"0 0 10 0").Int(0x10000).Int(DT_FLOAT).Int(2).Int(0).Int(0).Text(u"");
        b.Count(0).Word(DR_OUT).Word(DT_FLOAT);
        b.ClassRef(5).ObjectRef(8).Count(0).Word(DR_IN).Word(DT_FLOAT).ObjectRef(6);  // the partner
        if (partnerListed) b.ObjectRef(9);
        b.Text(u"Pins").Short(0).Int(0).Int(0).Int(0).Int(0);
    });
}

TEST(ContainerChildren, BoundaryPartnerThatNoModuleHoldsIsRefused)
{
    EXPECT_EQ(LoadCause(PairModule(false)), CArchiveException::badIndex);
}

TEST(ContainerChildren, DescriptionThatNoRecordHoldsIsFreedAfterTheLoad)
{
    // Each pin gets its own copy; the archived original, shared by both and
    // held by no record, must not outlive the load (checked by the address
    // sanitizer's leak check).
    std::unique_ptr<Project> project = LoadProject(PairModule(true).bytes());
    ASSERT_NE(project->root, nullptr);
    auto* holder = dynamic_cast<CUG*>(static_cast<CObject*>(project->root->Children().GetHead()));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->Plugs().size(), 2u);
    auto* pin = dynamic_cast<CPlugIO4*>(holder->Plugs()[0]);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetPartner(), holder->Plugs()[1]);
    EXPECT_EQ(pin->GetName(), CString(u"Level"));
    EXPECT_EQ(holder->Plugs()[1]->GetName(), CString(u"Level"));
}

}  // namespace
