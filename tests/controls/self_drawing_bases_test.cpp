// The bases of self-drawn built-in modules: which files carry their panel
// rectangle, what a short one does, and the panel rectangle of the plain
// module kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "controls/SelfDrawingBases.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"
#include "tests/controls/ControlRig.h"

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;
using vn::testkit::StoreBytes;

namespace {

ArchiveBytes CugPart(int32_t version)
{
    ProjectFileVersionScope scope(version);
    CUG empty;
    ArchiveBytes b;
    b.Raw(StoreBytes([&](CArchive& ar) { empty.Serialize(ar); }));
    return b;
}

// What loading the bytes gave: the rectangle, or nothing when the archive
// ran out; and the bytes left.
template <class T>
std::optional<DocRect> Load(const ArchiveBytes& bytes, int32_t version, uint64_t& left)
{
    ProjectFileVersionScope scope(version);
    T object;
    LoadArchive in(bytes);
    try {
        object.Serialize(in.ar());
    } catch (CArchiveException&) {
        return std::nullopt;
    }
    left = in.Remaining();
    return object.GetPanelRect();
}

}  // namespace

TEST(SelfDrawingBases, PanelRectangleByFileVersionAndShortReads)
{
    const DocRect rect{1, 2, 3, 4};
    struct Case {
        bool plain;  // Ctl_SelfDrawing2
        int32_t version;
        int rect_ints;  // of the rectangle after the module part
        std::optional<DocRect> loaded;
    };
    const Case cases[] = {
        {false, 110999, 0, DocRect{}},  // older files carry none
        {false, 111000, 4, rect},
        {false, CURRENT_FILE_VERSION, 4, rect},
        {false, CURRENT_FILE_VERSION, 3, std::nullopt},
        {true, 110999, 4, rect},  // the plain kind always carries it
        {true, CURRENT_FILE_VERSION, 4, rect},
        {true, 110999, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        ArchiveBytes file = CugPart(c.version);
        const int32_t ints[] = {rect.left, rect.top, rect.right, rect.bottom};
        for (int i = 0; i < c.rect_ints; ++i) file.Int(ints[i]);
        uint64_t left = 0;
        const std::optional<DocRect> got =
            c.plain ? Load<Ctl_SelfDrawing2>(file, c.version, left) : Load<Ctl_SelfDrawing>(file, c.version, left);
        EXPECT_EQ(got, c.loaded) << c.plain << " " << c.version << " " << c.rect_ints;
        EXPECT_EQ(left, 0u) << c.plain << " " << c.version;
    }
}

TEST(SelfDrawingBases, PlainKindKeepsItsOwnPanelRectangle)
{
    Ctl_SelfDrawing2 module;
    controls_test::Recorder recorder;
    module.AddListener(&recorder);
    const DocRect rect{5, 6, 70, 80};
    module.SetRect(VIEW_PANEL, rect);
    module.SetRect(VIEW_PANEL, rect);  // the same again: nothing sent
    EXPECT_EQ(module.GetRect(VIEW_PANEL), rect);
    EXPECT_EQ(recorder.Count(NOTIFY_RECT), 1);
    EXPECT_EQ(recorder.data_words.back(), VIEW_PANEL);
    EXPECT_NE(module.GetRect(VIEW_STRUCTURE), rect);
    module.Refresh();
    EXPECT_EQ(recorder.codes.back(), NOTIFY_REDRAW);
    module.RemoveListener(&recorder);
}
