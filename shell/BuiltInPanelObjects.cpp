#include "shell/BuiltInPanelObjects.h"

#include "document/CUG.h"
#include "document/hasOwnerDrawn.h"
#include "gui/CBorder.h"
#include "gui/CGroup.h"
#include "gui/GroupLoose.h"
#include "gui/MultiLine.h"
#include "gui/NonVisualOb.h"
#include "gui/OwnerDrawnServices.h"
#include "gui/PanelObjectRegistry.h"
#include "gui/ui_plugin3.h"
#include "gui/ui_plugin3_hwnd.h"
#include "gui/vnm_gui_placeholder.h"

namespace {

template <class T>
T* Adopt(CVisualOb& parent, T* object)
{
    parent.AddOwnedChild(object);
    return object;
}

CVisualOb* MakePlaceholder(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new vnm_gui_placeholder);
}

// Layout objects hold a few placeholders, as the controls that use them do.
CVisualOb* MakeFrame(CVisualOb& parent, CUG*)
{
    auto* frame = Adopt(parent, new CBorder);
    frame->SetFlag(VOF_SIZABLE_X, true);
    MakePlaceholder(*frame, nullptr);
    return frame;
}

template <class Group>
CVisualOb* MakeGrid(CVisualOb& parent, CUG*)
{
    auto* group = Adopt(parent, new Group);
    for (int i = 0; i < 3; ++i) {
        auto* cell = new vnm_gui_placeholder;
        cell->SetFlag(VOF_OWNED, true);
        group->AddItem(cell, i / 2, i % 2);
    }
    group->SetRowLines(true);
    return group;
}

CVisualOb* MakeTable(CVisualOb& parent, CUG* module)
{
    auto* table = static_cast<CTableGroup*>(MakeGrid<CTableGroup>(parent, module));
    table->SetColumnWidth(0, 30);
    table->SetColumnWidth(1, 12);
    return table;
}

CVisualOb* MakeStack(CVisualOb& parent, CUG*)
{
    auto* stack = Adopt(parent, new CGroupStack);
    for (int i = 0; i < 2; ++i) MakePlaceholder(*stack, nullptr);
    return stack;
}

CVisualOb* MakeLoose(CVisualOb& parent, CUG*)
{
    auto* loose = Adopt(parent, new GroupLoose);
    for (const CPoint at : {CPoint(0, 0), CPoint(14, 9)}) {
        CVisualOb* child = MakePlaceholder(*loose, nullptr);
        child->SetRect(CRect(at, CSize(20, 20)));
    }
    return loose;
}

CVisualOb* MakePolyLine(CVisualOb& parent, CUG*)
{
    auto* line = new MultiLine;
    line->MoveTo(0, 0);
    line->LineTo(30, 6);
    line->LineTo(30, 24);
    line->SetColor(vn::gdi::RGB(20, 20, 160));
    line->SetLineWidth(2);
    return Adopt(parent, line);
}

CVisualOb* MakeNonVisual(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new NonVisualOb);
}

// The owner-drawn objects paint what their module paints: this face stands
// in for one (a filled square and a diagonal, its size the default).
class SampleFace final : public hasOwnerDrawn {
public:
    explicit SampleFace(bool window) : hasOwnerDrawn(nullptr, window) {}
    void OnPaint(CVisualOb* object, CDC& dc) override
    {
        const CRect r(CPoint(), object->GetRect().Size());
        dc.FillSolidRect(&r, vn::gdi::RGB(40, 120, 60));
        dc.MoveTo(0, 0);
        dc.LineTo(r.right, r.bottom);
    }
    CSize GetDefaultSize() override { return CSize(60, 40); }
};

template <bool Window>
CVisualOb* MakeOwnerDrawn(CVisualOb& parent, CUG*)
{
    static SampleFace face(Window);
    return GetOwnerDrawnServices().Create(face, parent, Window);
}

// A built-in self-drawn module's face, made as the module makes it.
CVisualOb* MakeSelfDrawn(CVisualOb& parent, CUG* module)
{
    auto* owner = dynamic_cast<hasOwnerDrawn*>(module);
    return owner ? GetOwnerDrawnServices().Create(*owner, parent, owner->UsesWindow()) : nullptr;
}

// A second-generation GUI's object before an instance is attached: it
// measures (0, 0) and must still open, close and take input.
template <class Gui>
CVisualOb* MakeMpGui(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new Gui(nullptr));
}

}  // namespace

void RegisterBuiltInPanelObjects(PanelObjectRegistry& registry)
{
    registry.Register({"vnm_gui_placeholder", nullptr, &MakePlaceholder});
    registry.Register({"CBorder", nullptr, &MakeFrame});
    registry.Register({"CGroup", nullptr, &MakeGrid<CGroup>});
    registry.Register({"CGroupStack", nullptr, &MakeStack});
    registry.Register({"CTableGroup", nullptr, &MakeTable});
    registry.Register({"GroupLoose", nullptr, &MakeLoose});
    registry.Register({"MultiLine", nullptr, &MakePolyLine});
    registry.Register({"NonVisualOb", nullptr, &MakeNonVisual});
    registry.Register({"CMyOwnerDrawn", nullptr, &MakeOwnerDrawn<true>});
    registry.Register({"CMyOwnerDrawn2", nullptr, &MakeOwnerDrawn<false>});
    registry.Register({"Ctl_Env_Edit", u"Multistage Env", &MakeSelfDrawn});
    registry.Register({"Ctl_Keyboard2", u"KeyBoard", &MakeSelfDrawn});
    registry.Register({"ui_plugin3", nullptr, &MakeMpGui<ui_plugin3>});
    registry.Register({"ui_plugin3_hwnd", nullptr, &MakeMpGui<ui_plugin3_hwnd>});
}
