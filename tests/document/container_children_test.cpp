// What a container reads must end up owned: a child list holds document
// objects only, and a boundary pin's partner is a pin of some module. Files
// that break this are refused as damaged.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/PinTypes.h"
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
    b.NullObject();  // end of children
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

TEST(ContainerChildren, BoundaryPartnerThatNoModuleHoldsIsRefused)
{
    // Indices: 1 CContainer, 2 the container, 3 CUG, 4 the module, 5 CPlugIO4,
    // 6 its pin, 7 InterfaceObject, 8 the description, 9 the partner pin,
    // which the module does not list.
    const ArchiveBytes bytes = ContainerWith([](ArchiveBytes& b) {
        b.NewClass("CUG", 1).NullObject().Int(8).Int(1);
        b.NewClass("CPlugIO4", 1).NewClass("InterfaceObject", 1).Int(DR_IN).Text(u"Level").Text(u"5");
        b.Text(u"0 0 10 0").Int(0x10000).Int(DT_FLOAT).Int(2).Int(0).Int(0).Text(u"");
        b.Count(0).Word(DR_OUT).Word(DT_FLOAT);
        b.ClassRef(5).ObjectRef(8).Count(0).Word(DR_IN).Word(DT_FLOAT).ObjectRef(6);  // the partner
        b.Text(u"Pins").Short(0).Int(0).Int(0).Int(0).Int(0);
    });
    EXPECT_EQ(LoadCause(bytes), CArchiveException::badIndex);
}

}  // namespace
