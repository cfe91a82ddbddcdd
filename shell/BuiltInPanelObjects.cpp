#include "shell/BuiltInPanelObjects.h"

#include "gui/CBorder.h"
#include "gui/CGroup.h"
#include "gui/CMyBmpCtrl.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBmpCtrl3Joystick.h"
#include "gui/CMyBmpCtrl3Tinted.h"
#include "gui/CPanelBoxWnd.h"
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

// Film-strip faces over an image of the sample skin.
template <class Face>
Face* MakeImageFace(CVisualOb& parent, CUG* module, const char16_t* image)
{
    auto* face = Adopt(parent, new Face);
    face->SetUG(module);
    face->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(image));
    return face;
}

CVisualOb* MakeImage2(CVisualOb& parent, CUG* module)
{
    return MakeImageFace<CMyBmpCtrl3>(parent, module, u"knob");
}

CVisualOb* MakeJoystick(CVisualOb& parent, CUG* module)
{
    auto* face = MakeImageFace<CMyBmpCtrl3Joystick>(parent, module, u"knob");
    face->GetPin(CMyBmpCtrl3Joystick::PN_POSITION_X)->SetValueText(CString(u"0.25"));
    return face;
}

CVisualOb* MakeTinted(CVisualOb& parent, CUG* module)
{
    auto* face = MakeImageFace<CMyBmpCtrl3Tinted>(parent, module, u"dot");
    face->GetPin(CMyBmpCtrl3Tinted::PN_SATURATION_IN)->SetValueText(CString(u"1"));
    face->GetPin(CMyBmpCtrl3Tinted::PN_BRIGHTNESS_IN)->SetValueText(CString(u"1"));
    return face;
}

CVisualOb* MakePanelBox(CVisualOb& parent, CUG* module)
{
    auto* box = Adopt(parent, new CPanelBoxWnd);
    box->SetUG(module);
    box->GetPin(CPanelBoxWnd::PN_TEXT)->SetValueText(CString(u"Group"));
    return box;
}

// A mapper that keeps the face's value, as a control's parameter would.
class HeldValueMapper final : public control_mapper_bmc {
public:
    void SetValue(float value) override
    {
        value_ = value;
        if (control_) control_->SetValue(value);
    }
    float GetValue() override { return value_; }

private:
    float value_ = 0.5f;
};

CVisualOb* MakeBitmapFace(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CMyBmpCtrl(CString(u"knob"), std::make_unique<HeldValueMapper>()));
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
    registry.Register({"CMyBmpCtrl", nullptr, &MakeBitmapFace});
    registry.Register({"CMyBmpCtrl3", u"Image2", &MakeImage2});
    registry.Register({"CMyBmpCtrl3Joystick", u"ImageJoystick", &MakeJoystick});
    registry.Register({"CMyBmpCtrl3Tinted", u"ImageTinted", &MakeTinted});
    registry.Register({"CPanelBoxWnd", u"Panel Group2", &MakePanelBox});
}
