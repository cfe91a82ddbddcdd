/*
 * Builds panel objects under a given parent, many of them with sample content such as texts, list
 * entries or placeholder children, and enters the builders in a registry.
 * RegisterBuiltInPanelObjects fills the rows; a row's factory later receives the parent and a
 * module, and returns the object it made. Objects created here pass to their parent through Adopt,
 * AddOwnedChild or a flagged AddItem, while owner-drawn faces and module faces come from the
 * drawing services or from the module itself. Factories that cannot work without a certain kind of
 * module return null when they don't get one.
 */
#include "shell/BuiltInPanelObjects.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "controls/CPattSeq.h"
#include "controls/ctl_step_seq.h"
#include "controls/ui_conv_automation_text.h"
#include "controls/ui_conv_bool_int.h"
#include "controls/ui_conv_float_text.h"
#include "controls/ui_conv_int_text.h"
#include "controls/ui_file_dialog.h"
#include "controls/ui_list_entry3.h"
#include "controls/ui_menu_popup.h"
#include "controls/ui_que_monitor.h"
#include "controls/ui_text_entry3.h"
#include "document/CUG.h"
#include "document/hasOwnerDrawn.h"
#include "engine/PinTypes.h"
#include "gui/CBorder.h"
#include "gui/CControlClient_vst2.h"
#include "gui/CGroup.h"
#include "gui/CMyBmpCtrl.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBmpCtrl3Joystick.h"
#include "gui/CMyBmpCtrl3Tinted.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/CMyButton.h"
#include "gui/CMyComboBox3.h"
#include "gui/CMyEdit.h"
#include "gui/CMyEdit2.h"
#include "gui/CMyEdit3.h"
#include "gui/CMySliderCtrl.h"
#include "gui/CMyTextLabel.h"
#include "gui/CMyTextLabel2.h"
#include "gui/CMyView.h"
#include "gui/CPanelBoxWnd.h"
#include "gui/CPatchSelDecorator.h"
#include "gui/CUGWndTitle.h"
#include "gui/ControlClient_automation2.h"
#include "gui/Ctl_Wnd.h"
#include "gui/GroupLoose.h"
#include "gui/MultiLine.h"
#include "gui/NonVisualOb.h"
#include "gui/OwnerDrawnServices.h"
#include "gui/PanelObjectRegistry.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/ScrollDecorator.h"
#include "gui/VisualIterators.h"
#include "gui/control_frame_grab.h"
#include "gui/control_group.h"
#include "gui/ui_plugin3.h"
#include "gui/ui_plugin3_hwnd.h"
#include "gui/vnm_gui_placeholder.h"
#include "parameters/GuiPatchAutomator.h"
#include "registry/IPlug.h"

namespace {

// The parent takes ownership through AddOwnedChild, so callers must not delete the result. The
// pointer comes back with its concrete type, which lets a factory go on setting up the object
// after it has been handed over.
template <class T>
T* Adopt(CVisualOb& parent, T* object)
{
    parent.AddOwnedChild(object);
    return object;
}

// The module is ignored and there only to match the factory signature, which is why the builders
// below can pass nullptr for it.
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

// Three cells go to positions (i / 2, i % 2): 0 gives (0, 0), 1 gives (0, 1) and 2 gives (1, 0).
// Position (1, 1) stays empty, so the sample also covers a grid that is not full.
template <class Group>
CVisualOb* MakeGrid(CVisualOb& parent, CUG*)
{
    auto* group = Adopt(parent, new Group);
    for (int i = 0; i < 3; ++i) {
        auto* cell = new vnm_gui_placeholder;
        // Cells enter through AddItem and not AddOwnedChild, so their ownership is flagged by hand
        // before they go in.
        cell->SetFlag(VOF_OWNED, true);
        group->AddItem(cell, i / 2, i % 2);
    }
    group->SetRowLines(true);
    return group;
}

// The downcast holds because MakeGrid<CTableGroup> has just created exactly that type; the
// template argument and the cast must change together. Both indices used by MakeGrid are 0 or 1,
// so columns 0 and 1 are the ones to size.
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
    // The returned pointers can be dropped, since the stack owns both children.
    for (int i = 0; i < 2; ++i) MakePlaceholder(*stack, nullptr);
    return stack;
}

CVisualOb* MakeLoose(CVisualOb& parent, CUG*)
{
    auto* loose = Adopt(parent, new GroupLoose);
    // The squares overlap on purpose of the positions chosen: the first covers (0, 0) to (20, 20),
    // the second (14, 9) to (34, 29), which leaves a shared area 6 wide and 11 high. A loose group
    // thus gets children at explicit rectangles instead of in cells.
    for (const CPoint at : {CPoint(0, 0), CPoint(14, 9)}) {
        CVisualOb* child = MakePlaceholder(*loose, nullptr);
        child->SetRect(CRect(at, CSize(20, 20)));
    }
    return loose;
}

// The line is complete before Adopt, so the parent never holds one without points or colour. The
// points (0, 0), (30, 6) and (30, 24) give two segments, a slanted one and then a vertical one.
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
    // A null module is allowed here and leaves the object without one; the converter rows are
    // registered without a module name.
    if (module) object->SetUG(module);
    return object;
}

// The sub-controls with their pins given values, as a panel's wires would
// give them: writeable, so presses open their in-place editors.
template <class Object>
Object* MakeSubControl(CVisualOb& parent, CUG* module, std::initializer_list<std::pair<int, const char16_t*>> pins)
{
    // Make returns the base pointer, but the object behind it was created as Object, so the cast
    // back is exact. The module is set before any pin gets its value.
    auto* object = static_cast<Object*>(Make<Object>(parent, module));
    // Pins are set in the order of the list. The result of GetPin is used unchecked, so each index
    // must be one of Object's own PN_ constants.
    for (const auto& [index, text] : pins) object->GetPin(index)->SetValueText(CString(text));
    return object;
}

// The choice is a value and not a position: the list has three entries, and 5 is the number given
// to Mid.
CVisualOb* MakeListEntry3(CVisualOb& parent, CUG* module)
{
    return MakeSubControl<ui_list_entry3>(parent, module,
                                          {{ui_list_entry3::PN_CHOICE, u"5"},
                                           {ui_list_entry3::PN_ITEM_LIST, u"Low=1,Mid=5,High=9"},
                                           {ui_list_entry3::PN_STYLE, u"normal"},
                                           {ui_list_entry3::PN_WRITEABLE, u"1"},
                                           {ui_list_entry3::PN_MENU_ITEMS, u"Reset,Random"}});
}

// Here the text is free, so there is no item list or choice, only the text itself and the menu
// items beside it.
CVisualOb* MakeTextEntry3(CVisualOb& parent, CUG* module)
{
    return MakeSubControl<ui_text_entry3>(parent, module,
                                          {{ui_text_entry3::PN_TEXT, u"Cutoff"},
                                           {ui_text_entry3::PN_STYLE, u"normal"},
                                           {ui_text_entry3::PN_WRITEABLE, u"1"},
                                           {ui_text_entry3::PN_MENU_ITEMS, u"Reset,Random"}});
}

// Takes the same list and choice as MakeListEntry3, but sets a heading where that one sets extra
// menu items.
CVisualOb* MakeMenuPopup(CVisualOb& parent, CUG* module)
{
    return MakeSubControl<ui_menu_popup>(parent, module,
                                         {{ui_menu_popup::PN_CHOICE, u"5"},
                                          {ui_menu_popup::PN_ITEM_LIST, u"Low=1,Mid=5,High=9"},
                                          {ui_menu_popup::PN_STYLE, u"normal"},
                                          {ui_menu_popup::PN_WRITEABLE, u"1"},
                                          {ui_menu_popup::PN_HEADING, u"Menu"}});
}

// The panel view's own objects, each around a few placeholders as the
// modules' faces would be.
void AddFaces(CVisualOb& holder, int count)
{
    // The faces form a staircase: the first starts at (8, 8), the second at (38, 20), the third at
    // (68, 32). Each is 24 wide on a step of 30, so a gap of 6 keeps neighbours apart although
    // their heights overlap by 4.
    for (int i = 0; i < count; ++i) {
        auto* face = new vnm_gui_placeholder;
        face->SetRect(CRect(CPoint(8 + 30 * i, 8 + 12 * i), CSize(24, 16)));
        holder.AddOwnedChild(face);
    }
}

// Three faces reach from (8, 8) to (92, 48), which is the extent of the view's content.
CVisualOb* MakePanelView(CVisualOb& parent, CUG*)
{
    auto* view = Adopt(parent, new CMyView(nullptr));
    AddFaces(*view, 3);
    return view;
}

CVisualOb* MakeContainerGroup(CVisualOb& parent, CUG*)
{
    auto* group =
        Adopt(parent, new control_group_auto_size(nullptr, CPoint(control_group_auto_size::kNoPosition, 0), true));
    // With two faces the content ends at (62, 36), so a change to the steps in AddFaces changes
    // what this group has to fit.
    AddFaces(*group, 2);
    return group;
}

CVisualOb* MakeGrabFrame(CVisualOb& parent, CUG* module)
{
    // The module goes to the constructor as it is, without the null test that Make has; the row
    // for this factory names a module type.
    auto* frame = Adopt(parent, new control_frame_grab(module, CRect(0, 0, 40, 20)));
    MakePlaceholder(*frame, nullptr);
    return frame;
}

CVisualOb* MakeModuleTitle(CVisualOb& parent, CUG* module)
{
    auto* title = Adopt(parent, new CUGWndTitle(module));
    title->SetText(CString(u"Title"));
    title->SetIconState(true);
    return title;
}

// The decorator is adopted first and then given one placeholder as the content it goes around.
CVisualOb* MakeAutomationDecorator(CVisualOb& parent, CUG*)
{
    auto* decorator = Adopt(parent, new PatchAutomationDecorator_ui(nullptr));
    MakePlaceholder(*decorator, nullptr);
    return decorator;
}

CVisualOb* MakePatchSelector(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CPatchSelDecorator);
}

CVisualOb* MakeScrollDecorator(CVisualOb& parent, CUG*)
{
    auto* scroll = Adopt(parent, new ScrollDecorator);
    auto* view = new CMyView(nullptr);
    // Twelve faces put the last one at (338, 140) to (362, 156), so the view has far more content
    // than the three-face one and gives the decorator something to scroll. The view is filled
    // first and then belongs to the decorator, not to the parent.
    AddFaces(*view, 12);
    scroll->AddOwnedChild(view);
    return scroll;
}

CVisualOb* MakeModuleBox(CVisualOb& parent, CUG* module)
{
    // The box gets its module and a 60 by 40 rectangle at construction, so neither is set
    // afterwards.
    auto* box = Adopt(parent, new Ctl_Wnd(module, CRect(0, 0, 60, 40)));
    MakePlaceholder(*box, nullptr);
    return box;
}

// Film-strip faces over an image of the sample skin.
template <class Face>
Face* MakeImageFace(CVisualOb& parent, CUG* module, const char16_t* image)
{
    // The module is set before the file name, because a panel object reaches its document through
    // its module. The pin index is taken from CMyBmpCtrl3 for each Face, so a type used here must
    // keep the file name at that index.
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
    // Only the X position is given; the Y position stays on its default, so the two axes start
    // from separate sources.
    face->GetPin(CMyBmpCtrl3Joystick::PN_POSITION_X)->SetValueText(CString(u"0.25"));
    return face;
}

CVisualOb* MakeTinted(CVisualOb& parent, CUG* module)
{
    auto* face = MakeImageFace<CMyBmpCtrl3Tinted>(parent, module, u"dot");
    // Saturation and brightness are both set to 1 after the image name, on top of what
    // MakeImageFace has done.
    face->GetPin(CMyBmpCtrl3Tinted::PN_SATURATION_IN)->SetValueText(CString(u"1"));
    face->GetPin(CMyBmpCtrl3Tinted::PN_BRIGHTNESS_IN)->SetValueText(CString(u"1"));
    return face;
}

CVisualOb* MakePanelBox(CVisualOb& parent, CUG* module)
{
    auto* box = Adopt(parent, new CPanelBoxWnd);
    // As in MakeImageFace, the module comes before the pin value and must not be null for a caller
    // that relies on it.
    box->SetUG(module);
    box->GetPin(CPanelBoxWnd::PN_TEXT)->SetValueText(CString(u"Group"));
    return box;
}

// A mapper that keeps the face's value, as a control's parameter would.
class HeldValueMapper final : public control_mapper_bmc {
public:
    void SetValue(float value) override
    {
        // The value is stored before the control is told, so a control that calls GetValue while
        // handling SetValue already reads the new one. Without a control the value is still kept.
        value_ = value;
        if (control_) control_->SetValue(value);
    }
    float GetValue() override { return value_; }

private:
    // What GetValue returns until the first SetValue.
    float value_ = 0.5f;
};

CVisualOb* MakeBitmapFace(CVisualOb& parent, CUG*)
{
    // The mapper is handed over as a unique_ptr, so the face's constructor takes it and nothing
    // here has to free it.
    return Adopt(parent, new CMyBmpCtrl(CString(u"knob"), std::make_unique<HeldValueMapper>()));
}

CVisualOb* MakeButton(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CMyButton(CString(u"Go")));
}

CVisualOb* MakeTrackBar(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CMySliderCtrl);
}

CVisualOb* MakeEdit(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CMyEdit(DT_TEXT));
}

// Text, style and line mode stay on their defaults until an owner
// connects them.
template <class Edit>
CVisualOb* MakeFeatureEdit(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new Edit);
}

CVisualOb* MakeList(CVisualOb& parent, CUG*)
{
    // The pins are filled before Adopt, so the parent receives a list that already has its
    // entries.
    auto* list = new CMyComboBox3;
    // Pins given values without a connection keep them themselves.
    list->ListOfValues().SetValueText(CString(u"Low=1,Mid=5,High=9"));
    // Selects Mid, whose number in the list above is 5.
    list->Value().SetValueText(CString(u"5"));
    list->MenuItems().SetValueText(CString(u"Reset,Random"));
    return Adopt(parent, list);
}

CVisualOb* MakeBrowseButton(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CMyBrowseButton2);
}

CVisualOb* MakeLabel(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CMyTextLabel(CString(u"Cutoff"), CRect(0, 0, 40, 12), false));
}

template <class Display>
CVisualOb* MakeDisplay(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new Display);
}

// The owner-drawn objects paint what their module paints: this face stands
// in for one (a filled square and a diagonal, its size the default).
class SampleFace final : public hasOwnerDrawn {
public:
    // The base class gets a null first argument, as this face has no module behind it; the flag
    // says whether it is to use a window.
    explicit SampleFace(bool window) : hasOwnerDrawn(nullptr, window) {}
    // Paints in the object's own coordinates: only the size of its rectangle is used and the
    // origin is (0, 0). At the default size that is a fill from (0, 0) to (60, 40) and a line
    // between those corners.
    void OnPaint(CVisualOb* object, CDC& dc) override
    {
        const CRect r(CPoint(), object->GetRect().Size());
        dc.FillSolidRect(&r, vn::gdi::RGB(40, 120, 60));
        dc.MoveTo(0, 0);
        dc.LineTo(r.right, r.bottom);
    }
    CSize GetDefaultSize() override { return CSize(60, 40); }
};

// Each value of Window has its own static face, made on first use and kept until the program ends,
// so it outlives the panel objects that refer to it. All objects from one row share that face, so
// it must not hold state for a single object.
template <bool Window>
CVisualOb* MakeOwnerDrawn(CVisualOb& parent, CUG*)
{
    static SampleFace face(Window);
    return GetOwnerDrawnServices().Create(face, parent, Window);
}

// A built-in self-drawn module's face, made as the module makes it.
CVisualOb* MakeSelfDrawn(CVisualOb& parent, CUG* module)
{
    // A null module and a module that draws nothing itself both give null here, and then the
    // factory returns null. Otherwise the module is the painter and also decides whether a window
    // is used.
    auto* owner = dynamic_cast<hasOwnerDrawn*>(module);
    return owner ? GetOwnerDrawnServices().Create(*owner, parent, owner->UsesWindow()) : nullptr;
}

// A module's face with the parts it keeps around it, as the module makes it
// in its panel: the one object the module adds to the parent.
CVisualOb* MakeModuleFace(CVisualOb& parent, CUG* module)
{
    // CreatePanelObject returns nothing that is used here, so the new object is found by
    // comparison: note the parent's children, let the module add its own, then look for one not
    // noted. With children a and b before and a, b and c after, the result is c. The position of
    // the new child doesn't matter; if there are several, the first in iteration order is
    // returned, and if there is none, null.
    if (!module) return nullptr;
    std::vector<CVisualOb*> before;
    const std::unique_ptr<VisualIterator> it = parent.NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) before.push_back(it->Current());
    module->CreatePanelObject(&parent, nullptr);
    // The same iterator is restarted with First, since the parent's children have changed after
    // the first pass.
    for (it->First(); !it->IsDone(); it->Next())
        if (std::find(before.begin(), before.end(), it->Current()) == before.end()) return it->Current();
    return nullptr;
}

// A second-generation GUI's object before an instance is attached: it
// measures (0, 0) and must still open, close and take input.
template <class Gui>
CVisualOb* MakeMpGui(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new Gui(nullptr));
}

// The sequencer's own panel object, as its document makes it.
CVisualOb* MakeStepSeq(CVisualOb& parent, CUG* module)
{
    // Unlike MakeSelfDrawn, this still creates the object when the module is null or not a
    // CPattSeq: it then gets a null sequencer and kind 0.
    auto* sequencer = dynamic_cast<CPattSeq*>(module);
    return Adopt(parent, new ctl_step_seq(sequencer, static_cast<uint8_t>(sequencer ? sequencer->GetKind() : 0)));
}

// A value control's face as its module builds it, in the group its frame
// would give it (outside a decorated panel: unbound).
CVisualOb* MakeControlFace(CVisualOb& parent, CUG* module)
{
    // The returned object is the stack around the face, not the face itself. Without a module the
    // stack stays empty but is still returned.
    auto* holder = Adopt(parent, new CGroupStack);
    // The map lives only for this call and its entries are not read, so the pin owners reported by
    // the module are dropped on return.
    GuiPinOwnerMap owners;
    if (module) module->CreatePanelObject(holder, &owners);
    return holder;
}

// A control's face in one of its appearances (the slider's 3 is the knob
// with its readout).
template <int Appearance>
CVisualOb* MakeFaceAppearance(CVisualOb& parent, CUG* module)
{
    // The pin's default has to be set before MakeControlFace runs, as that is where the module
    // builds its face. The change stays on the module afterwards. With no module or no pin of that
    // name, the face is built in whatever appearance the module already has.
    if (IPlug* pin = module ? module->FindPlugByName(CString(u"Appearance")) : nullptr) {
        CString text;
        // Pins take text, so the template argument 3 becomes "3".
        text.Format(u"%d", Appearance);
        pin->SetDefault(text);
    }
    return MakeControlFace(parent, module);
}

// A hosted plug-in's parameter table in the compact form; without a loaded
// plug-in it lists the module's own program parameters.
CVisualOb* MakeAutomationTable(CVisualOb& parent, CUG* module)
{
    // A non-null host also proves that module is not null, so GetHandle below needs no test of its
    // own.
    auto* host = dynamic_cast<IGuiHost*>(module);
    if (host == nullptr) return nullptr;
    return Adopt(parent, new ControlClient_automation2(new GuiPatchAutomator(host), module->GetHandle(), true));
}

// A hosted plug-in's editor window without a plug-in: the fall-back size,
// and no editor to open.
CVisualOb* MakeHostedEditor(CVisualOb& parent, CUG*)
{
    return Adopt(parent, new CControlClient_vst2(nullptr));
}

}  // namespace

// A row holds the object's name, the module type it needs or nullptr, and the factory. Names tell
// rows apart, not modules: "Slider" occurs in five rows, for the grab frame, the title, the box,
// the plain face and the knob. A new object needs a factory with the common signature and a row
// here.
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
    registry.Register({"ui_list_entry3", u"ListEntry3", &MakeListEntry3});
    registry.Register({"ui_text_entry3", u"TextEntry3", &MakeTextEntry3});
    registry.Register({"ui_menu_popup", u"VN Popup Menu", &MakeMenuPopup});
    registry.Register({"CMyBmpCtrl", nullptr, &MakeBitmapFace});
    registry.Register({"CMyBmpCtrl3", u"Image2", &MakeImage2});
    registry.Register({"CMyBmpCtrl3Joystick", u"ImageJoystick", &MakeJoystick});
    registry.Register({"CMyBmpCtrl3Tinted", u"ImageTinted", &MakeTinted});
    registry.Register({"CPanelBoxWnd", u"Panel Group2", &MakePanelBox});
    registry.Register({"CMyView", nullptr, &MakePanelView});
    registry.Register({"control_group_auto_size", nullptr, &MakeContainerGroup});
    registry.Register({"control_frame_grab", u"Slider", &MakeGrabFrame});
    registry.Register({"CUGWndTitle", u"Slider", &MakeModuleTitle});
    registry.Register({"PatchAutomationDecorator_ui", nullptr, &MakeAutomationDecorator});
    registry.Register({"CPatchSelDecorator", nullptr, &MakePatchSelector});
    registry.Register({"ScrollDecorator", nullptr, &MakeScrollDecorator});
    registry.Register({"Ctl_Wnd", u"Slider", &MakeModuleBox});
    registry.Register({"CMyButton", nullptr, &MakeButton});
    registry.Register({"CMySliderCtrl", nullptr, &MakeTrackBar});
    registry.Register({"CMyEdit", nullptr, &MakeEdit});
    registry.Register({"CMyEdit2", nullptr, &MakeFeatureEdit<CMyEdit2>});
    registry.Register({"CMyEdit3", nullptr, &MakeFeatureEdit<CMyEdit3>});
    registry.Register({"CMyComboBox3", nullptr, &MakeList});
    registry.Register({"CMyBrowseButton2", nullptr, &MakeBrowseButton});
    registry.Register({"CMyTextLabel", nullptr, &MakeLabel});
    registry.Register({"CMyTextLabel2", nullptr, &MakeDisplay<CMyTextLabel2>});
    registry.Register({"CMyTextLabel3", nullptr, &MakeDisplay<CMyTextLabel3>});
    // This row and the next differ only in the template argument, which picks the windowed or the
    // windowless face.
    registry.Register({"CMyOwnerDrawn", nullptr, &MakeOwnerDrawn<true>});
    registry.Register({"CMyOwnerDrawn2", nullptr, &MakeOwnerDrawn<false>});
    registry.Register({"Ctl_Env_Edit", u"Multistage Env", &MakeSelfDrawn});
    registry.Register({"Ctl_FreqAn", u"Freq Analyser", &MakeSelfDrawn});
    registry.Register({"Ctl_Keyboard2", u"KeyBoard", &MakeSelfDrawn});
    registry.Register({"Ctl_tty", u"Monitor", &MakeSelfDrawn});
    registry.Register({"Cosc_sf", u"Soundfont Oscillator", &MakeSelfDrawn});
    registry.Register({"Ctl_SamplePlay2", u"Soundfont Player", &MakeSelfDrawn});
    registry.Register({"Ctl_WaveShape", u"WaveShaper", &MakeSelfDrawn});
    // This face comes through the module's CreatePanelObject and not through the drawing services,
    // so the parts the module keeps around it are made too.
    registry.Register({"Ctl_WaveShape2", u"WaveShaper2", &MakeModuleFace});
    registry.Register({"ui_plugin3", nullptr, &MakeMpGui<ui_plugin3>});
    registry.Register({"ui_plugin3_hwnd", nullptr, &MakeMpGui<ui_plugin3_hwnd>});
    registry.Register({"ctl_step_seq", u"Drum Sequencer", &MakeStepSeq});
    registry.Register({"CControlClient_vst2", nullptr, &MakeHostedEditor});
    registry.Register({"Ctl_Slider", u"Slider", &MakeControlFace});
    // Uses the same module type as the row above; the suffix in the name keeps the two apart, and
    // the 3 selects the appearance.
    registry.Register({"Ctl_Slider knob", u"Slider", &MakeFaceAppearance<3>});
    registry.Register({"Ctl_LED", u"LED Indicator", &MakeControlFace});
    registry.Register({"Ctl_PeakMeter", u"Peak Meter", &MakeControlFace});
    registry.Register({"Ctl_VoltMeter", u"Volt Meter", &MakeControlFace});
    registry.Register({"Ctl_Text", u"Text Entry", &MakeControlFace});
    registry.Register({"Ctl_Combo", u"List Entry", &MakeControlFace});
    registry.Register({"Ctl_Combo LED stack", u"List Entry", &MakeFaceAppearance<2>});
    registry.Register({"Ctl_Combo rotary", u"List Entry", &MakeFaceAppearance<5>});
    registry.Register({"ControlClient_automation2", u"VST Plugin", &MakeAutomationTable});
}
