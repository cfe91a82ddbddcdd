/*
 * Presents a module's value to panel widgets as text and passes changes on to the panel and the
 * value's listeners. datatype_ picks the path in both directions: SetValueText parses into a
 * virtual setter and GetValueText formats what a virtual getter returns, so a derived control
 * supplies the storage. A new title or a change to a pin that shapes the face ends in
 * RebuildPanel.
 */
#include "controls/CControl.h"

#include "document/CContainer.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/NumberConversion.h"
#include "document/PanelRect.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CControl, CUG, 1)

namespace {

// The pins whose setting shapes the control's face.
bool ShapesThePanel(const CString& name)
{
    return name == u"Appearance" || name == u"Show Readout" || name == u"Show Title On Panel" || name == u"Hint";
}

}  // namespace

CControl::CControl() = default;

CControl::CControl(Module_Info* type) : CUG(type) {}

void CControl::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    SerializePanelRect(ar, panel_rect_);
}

DocRect CControl::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(viewKind);
}

void CControl::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CUG::SetRect(viewKind, rect);
        return;
    }
    SetPanelRect(static_cast<CUG&>(*this), panel_rect_, rect);
}

void CControl::SetTitle(const CString& title)
{
    CUG::SetTitle(title);
    RebuildPanel();
}

void CControl::PassPlugValueToDsp(IPlug* pin)
{
    CUG::PassPlugValueToDsp(pin);
    // CUG handles the pin first, so the rebuild is requested only after that call has returned.
    if (pin && ShapesThePanel(pin->GetName())) RebuildPanel();
}

void CControl::NotifyValueChanged(bool from_setter)
{
    // The number travels in the pointer itself, so a listener must compare it and never
    // dereference it.
    generic_parameter::Notify(NOTIFY_VALUE, reinterpret_cast<void*>(static_cast<intptr_t>(from_setter ? 0 : 1)));
}

void CControl::SetValueText(int patch, const CString& text)
{
    switch (datatype_) {
    case DT_ENUM:
        SetEnumValue(patch, StringToInt(text));
        break;
    case DT_DOUBLE:
    case DT_FLOAT:
        SetFloatValue(patch, StringToDouble(text));
        break;
    default:
        break;
    }
}

CString CControl::GetValueText(int patch)
{
    CString text;
    switch (datatype_) {
    case DT_ENUM:
        text.Format(u"%d", GetEnumValue(patch));
        break;
    case DT_DOUBLE:
    case DT_FLOAT: {
        const float value = GetFloatValue(patch);
        // The tiers give 0.5 as 0.500, 42 as 42.00 and 440 as 440.0. Negative values fall into the
        // first tier, so -12.5 reads -12.500.
        if (value < 1.0f)
            text.Format(u"%.3f", value);
        else if (value < 100.0f)
            text.Format(u"%.2f", value);
        else
            text.Format(u"%.1f", value);
        break;
    }
    default:
        text = u"UnSupported Datatype";
        break;
    }
    return text;
}

void CControl::GetHint(CString& hint)
{
    IPlug* pin = FindPlugByName(u"Hint");
    hint = pin ? pin->GetDefault() : CString();
}

int CControl::GetPatchCount()
{
    IPlug* pin = FindPlugByName(u"Ignore Program Change");
    // A missing pin counts as ignoring program changes. The count is capped, not set: 128 becomes
    // 1, while 0 stays 0.
    if (pin == nullptr || pin->GetDefault() == u"1") return patch_count_ > 0 ? 1 : patch_count_;
    return patch_count_;
}

int CControl::GetCurrentPatch()
{
    if (GetPatchCount() > 1 && parent_) return parent_->GetProgram();
    return 0;
}

void CControl::SetFirstPatchValueText(const CString& text)
{
    if (patch_count_ > 0) SetValueText(0, text);
}

void CControl::RebuildPanel()
{
    if (parent_) parent_->NotifySafe(NOTIFY_CHILD_CHANGED, static_cast<CUG*>(this));
    // Unless overridden, this reaches NotifyValueChanged(false), so value listeners hear of a
    // rebuild too, with data 1.
    NotifyChanged();
}

int CControl::PinSettingAsInt(const CString& name, int fallback) const
{
    IPlug* pin = FindPlugByName(name);
    return pin ? StringToInt(pin->GetDefault()) : fallback;
}
