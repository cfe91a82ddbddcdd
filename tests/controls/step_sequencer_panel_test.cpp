// The sequencers' place on a panel: a childless group that stands for the
// sequencer, keeps the rectangle it is given in the sequencer and goes with
// it; and that a sequencer loaded from a project is still the kind it was.
#include <gtest/gtest.h>

#include <memory>

#include "controls/CDrumSeq.h"
#include "controls/CStepSeq2.h"
#include "controls/ctl_step_seq.h"
#include "document/DocumentCodes.h"
#include "document/ProjectFileVersion.h"
#include "gui/VisualIterators.h"
#include "platform/mfc/CArchive.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::PanelWindow;

namespace {

// A visual of a structure view inside the test window.
class StructureBox final : public Box {
public:
    StructureBox() : Box(vn::gdi::RGB(0, 0, 0)) {}
    int GetViewMask() override { return VIEW_STRUCTURE; }
};

std::vector<CVisualOb*> ChildrenOf(CVisualOb& visual)
{
    std::vector<CVisualOb*> out;
    auto it = visual.NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

struct SequencerCase {
    const char* name;
    std::unique_ptr<CPattSeq> (*make)();
    uint8_t kind;
};

const SequencerCase kSequencers[] = {
    {"drum", [] { return std::unique_ptr<CPattSeq>(new CDrumSeq); }, CPattSeq::KIND_DRUM},
    {"step", [] { return std::unique_ptr<CPattSeq>(new CStepSeq2); }, CPattSeq::KIND_STEP},
};

}  // namespace

TEST(StepSequencerPanel, APanelViewGetsOneChildlessPlaceForTheSequencer)
{
    for (const SequencerCase& c : kSequencers) {
        SCOPED_TRACE(c.name);
        vn::testkit::ResetGuiState();
        std::unique_ptr<CPattSeq> seq = c.make();
        EXPECT_EQ(seq->GetPatchCountField(), 0);
        EXPECT_FALSE(seq->IsEditable());
        PanelWindow panel(200, 150);
        seq->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        const std::vector<CVisualOb*> made = ChildrenOf(panel);
        ASSERT_EQ(made.size(), 1u);
        auto* place = dynamic_cast<ctl_step_seq*>(made[0]);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->GetUG(), seq.get());
        EXPECT_EQ(place->GetKind(), c.kind);
        EXPECT_TRUE(ChildrenOf(*place).empty());

        // A structure view gets nothing from the sequencer.
        auto* structure = new StructureBox;
        panel.AddOwnedChild(structure);
        seq->CreatePanelObject(static_cast<CVisualOb*>(structure), nullptr);
        EXPECT_TRUE(ChildrenOf(*structure).empty());
        panel.DeleteOwnedChildren();
    }
}

TEST(StepSequencerPanel, ThePlaceStoresItsRectangleInTheSequencerAndGoesWithIt)
{
    vn::testkit::ResetGuiState();
    PanelWindow panel(200, 150);
    auto seq = std::make_unique<CDrumSeq>();
    seq->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
    CVisualOb* place = ChildrenOf(panel).at(0);
    place->SetRect(CRect(7, 5, 57, 45));
    EXPECT_EQ(seq->GetRect(VIEW_PANEL), (DocRect{7, 5, 57, 45}));
    EXPECT_EQ(seq->GetRect(VIEW_STRUCTURE), DocRect{});

    // The rectangle is stored with the project.
    const ProjectFileVersionScope version(CPattSeq::kPanelRectVersion);
    const auto bytes = vn::testkit::StoreBytes([&](CArchive& ar) { seq->Serialize(ar); });
    CDrumSeq back;
    vn::testkit::LoadArchive in(bytes);
    back.Serialize(in.ar());
    EXPECT_EQ(back.GetPanelRect(), (DocRect{7, 5, 57, 45}));
    EXPECT_EQ(back.GetKind(), CPattSeq::KIND_DRUM);

    place->Open();
    seq.reset();
    EXPECT_TRUE(ChildrenOf(panel).empty());
}
