/*
 * Builds the basic widgets, such as buttons, edits, lists and labels, and registers a factory for
 * each. A factory creates its widget, hands it to the parent through Adopt and returns it; the
 * module argument is ignored throughout. The ten rows have the same names as rows in
 * RegisterBuiltInPanelObjects, but the factories here are separate copies, so a change to a sample
 * has to be made in both.
 */
#include "shell/BuiltInWidgets.h"

#include "engine/PinTypes.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/CMyButton.h"
#include "gui/CMyComboBox3.h"
#include "gui/CMyEdit.h"
#include "gui/CMyEdit2.h"
#include "gui/CMyEdit3.h"
#include "gui/CMySliderCtrl.h"
#include "gui/CMyTextLabel.h"
#include "gui/CMyTextLabel2.h"
#include "gui/PanelObjectRegistry.h"

namespace {

// Ownership moves to the parent, and the typed pointer is returned only for further use.
template <class T>
T* Adopt(CVisualOb& parent, T* object)
{
    parent.AddOwnedChild(object);
    return object;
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
    // The list gets its entries, choice and menu items before the parent receives it.
    auto* list = new CMyComboBox3;
    // Pins given values without a connection keep them themselves.
    list->ListOfValues().SetValueText(CString(u"Low=1,Mid=5,High=9"));
    // The number 5 belongs to Mid; it is not a position in the list.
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

}  // namespace

// Rows give nullptr as the module type, since none of these factories uses a module.
void RegisterBuiltInWidgets(PanelObjectRegistry& registry)
{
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
}
