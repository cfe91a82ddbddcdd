/*
 * Stores a text in the GUI pin's variable, offers the programs' texts as an enumeration, and
 * builds the edit box. GetValueText reads the current text, whichever program is asked for, while
 * GetProgramText goes to the patch parameter for a given program's own text. GetEnumList and
 * GetEnumMaximum rely on the same title test and program count, so list and range stay in step.
 */
#include "controls/Ctl_Text.h"

#include "platform/mfc/CArchive.h"

#include <cstdlib>

#include "controls/PatchParameterFace.h"
#include "engine/PinTypes.h"
#include "gui/CGroup.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/CMyEdit.h"
#include "modules/utility/ug_text_entry.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "parameters/TypedValues.h"

IMPLEMENT_SERIAL(Ctl_Text, CControl, 1)

namespace {

// An entry's name may hold neither of the list's separators, and the list
// must not read as the range form. An empty text becomes a blank, which the
// list reads as an empty name: a comma at the very end would end the list.
CString ListEntryName(const CString& text, bool first)
{
    std::u16string name = text.IsEmpty() ? std::u16string(u" ") : std::u16string(text.GetString());
    for (char16_t& c : name) {
        // Each separator becomes one blank: "Lead,soft=1" reads "Lead soft 1".
        if (c == u',' || c == u'=') c = u' ';
    }
    if (first && name.starts_with(u"range")) name.insert(name.begin(), u' ');
    return CString(name.c_str());
}

}  // namespace

Ctl_Text::Ctl_Text()
{
    datatype_ = DT_STRING;
}

Ctl_Text::Ctl_Text(Module_Info* type) : ValueEchoingControl(type)
{
    datatype_ = DT_STRING;
}

GuiTextVariable* Ctl_Text::Value() const
{
    return PinVariable<GuiTextVariable>(ug_text_entry::PN_PATCH_VALUE_GUI);
}

void Ctl_Text::SetValueText(int, const CString& text)
{
    if (GuiTextVariable* variable = Value()) variable->SetValueNoHook(text);
    // Sent even when the pin has no text variable.
    NotifyValueChanged(true);
}

CString Ctl_Text::GetValueText(int)
{
    const GuiTextVariable* variable = Value();
    return variable ? variable->GetValue() : CString();
}

CString Ctl_Text::GetProgramText(int program)
{
    CPatchManager* manager = GetPatchManager();
    PatchParameter_base* parameter = manager ? manager->FindParameter(this, 0) : nullptr;
    if (parameter == nullptr) return GetValueText(program);
    int32_t size = 0;
    // The returned buffer belongs to this method: its text is extracted first, then it is released
    // with std::free, which accepts null.
    void* bytes = parameter->GetFieldRaw(FT_VALUE, 0, program, size);
    CString text;
    FromRawValue(bytes, size, text);
    std::free(bytes);
    return text;
}

CString Ctl_Text::GetEnumList()
{
    if (!IsProgramNameList()) return CControl::GetEnumList();
    CString list;
    const int count = GetPatchCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += u",";
        // An entry's value is its position, so no program may be skipped. Texts "Pad", "" and
        // "Bass" give "Pad, ,Bass", valued 0, 1 and 2.
        list += ListEntryName(GetProgramText(i), i == 0);
    }
    return list;
}

int Ctl_Text::GetEnumMaximum()
{
    return IsProgramNameList() ? GetPatchCount() - 1 : CControl::GetEnumMaximum();
}

bool Ctl_Text::FeedsFilenamePin()
{
    IPlug* out = FindPlugById(ug_text_entry::PN_TEXT_OUT);
    if (out == nullptr || out->GetWireCount() == 0) return false;
    // Only the first connection counts; a file name input on a later wire does not bring up the
    // browse button.
    IPlug* fed = out->GetFirstConnected();
    return fed && fed->IsFilename();
}

void Ctl_Text::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*)
{
    if (!parent) return;
    parent->SetFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y, true);
    auto* edit = new CMyEdit(DT_STRING);
    edit->SetFlag(VOF_OWNED, true);
    edit->SetParameter(this);
    // The wiring is tested only while the face is built, so later rewiring does not change an
    // existing face.
    if (!FeedsFilenamePin()) {
        parent->AddOwnedChild(edit);
        return;
    }
    auto* grid = new CGroup;
    grid->SetSpacing(0, 0);
    grid->SetFlag(VOF_OWNED | VOF_FILL_X, true);
    auto* browse = new CMyBrowseButton2;
    browse->SetFlag(VOF_OWNED, true);
    grid->AddItem(edit, 0, 0);
    grid->AddItem(browse, 0, 1);
    parent->AddOwnedChild(grid);
    // The chosen file name goes through FT_VALUE, the parameter's value, so it takes the place of
    // the text. The extension field tells the button which files to offer.
    BindFaceToPatchParameter(
        *this, *browse, *browse,
        {{CMyBrowseButton2::PN_FILE_NAME, FT_VALUE}, {CMyBrowseButton2::PN_FILE_EXTENSION, FT_FILE_EXTENSION}});
}
