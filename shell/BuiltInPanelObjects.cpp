#include "shell/BuiltInPanelObjects.h"

#include "controls/ui_conv_automation_text.h"
#include "controls/ui_conv_bool_int.h"
#include "controls/ui_conv_float_text.h"
#include "controls/ui_conv_int_text.h"
#include "controls/ui_file_dialog.h"
#include "controls/ui_que_monitor.h"
#include "gui/CBorder.h"
#include "gui/CGroup.h"
#include "gui/GroupLoose.h"
#include "gui/MultiLine.h"
#include "gui/NonVisualOb.h"
#include "gui/PanelObjectRegistry.h"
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

// A panel object of a module's panel part belongs to the module: it reaches
// the document, and through it the application, by it.
template <class T>
CVisualOb* Make(CVisualOb& parent, CUG* module)
{
    T* object = Adopt(parent, new T);
    if (module) object->SetUG(module);
    return object;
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
    registry.Register({"ui_conv_automation_text", nullptr, &Make<ui_conv_automation_text>});
    registry.Register({"ui_conv_bool_int", nullptr, &Make<ui_conv_bool_int>});
    registry.Register({"ui_conv_float_text", nullptr, &Make<ui_conv_float_text>});
    registry.Register({"ui_conv_int_text", nullptr, &Make<ui_conv_int_text>});
    registry.Register({"ui_file_dialog", u"VN FileDialog", &Make<ui_file_dialog>});
    registry.Register({"ui_que_monitor", u"VN Que Monitor", &Make<ui_que_monitor>});
}
