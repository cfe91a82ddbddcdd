// The window-backed record of older project files: what it reads, that it
// never makes a window, and that it refuses to be stored.
#include <gtest/gtest.h>

#include "document/ProjectFileVersion.h"
#include "gui/CGraphicObject.h"
#include "gui/PaintTile.h"
#include "platform/mfc/CException.h"
#include "platform/wnd/Windows.h"
#include "testkit/ArchiveBytes.h"

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;

TEST(GraphicObject, OlderFilesGiveARectangleAndNoWindow)
{
    CClassRegistry classes;
    // The record names its class as text, so the registry has to know it before the archive can
    // create the object.
    classes.Register(RUNTIME_CLASS(CGraphicObject));
    struct Case {
        int32_t version;
        int32_t stored;  // what it keeps (-1 for files of version 7 and older)
    };
    // Version 8 has one integer more at the front of the record than version 7.
    for (const Case c : {Case{8, 42}, Case{7, -1}}) {
        SCOPED_TRACE(c.version);
        // Counted before loading, so that a window made on the way would show as a difference.
        const std::size_t windows = vn::wnd::LiveWindowCount();
        ArchiveBytes b;
        b.NewClass("CGraphicObject", 1);
        if (c.version > 7) b.Int(42);
        // A null object reference, the four edges of the rectangle, then a marker that is not part
        // of the record.
        b.NullObject().Int(10).Int(20).Int(110).Int(70).Int(0x5EED);
        ProjectFileVersionScope version(c.version);
        LoadArchive load(b, &classes);
        std::unique_ptr<CGraphicObject> object(
            ReadArchivedObject<CGraphicObject>(load.ar(), RUNTIME_CLASS(CGraphicObject)));
        int32_t sentinel = 0;
        load.ar() >> sentinel;
        // Reading the marker intact proves that the record took exactly its own bytes; one integer
        // too many or too few would shift it.
        EXPECT_EQ(sentinel, 0x5EED);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetStoredValue(), c.stored);
        // Calls the base class's version explicitly and so reads the rectangle kept there.
        EXPECT_EQ(object->CVisualOb::GetRect(), CRect(10, 20, 110, 70));
        EXPECT_EQ(object->GetHwnd(), nullptr);
        EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
        EXPECT_EQ(GetSharedTile().instances, 0) << "never shown, it takes no tile";
    }
    // A cut record and a store are refused.
    ArchiveBytes cut;
    // Ends after the first of the four edges.
    cut.NewClass("CGraphicObject", 1).Int(1).NullObject().Int(1);
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    {
        LoadArchive load(cut, &classes);
        EXPECT_THROW(load.ar().ReadObject(RUNTIME_CLASS(CGraphicObject)), CArchiveException);
    }
    CGraphicObject object;
    // A plain try instead of EXPECT_THROW, because the cause inside the exception is checked as
    // well.
    try {
        vn::testkit::StoreBytes([&](CArchive& ar) { object.Serialize(ar); });
        ADD_FAILURE() << "stored";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}
