/*
 * Keeps a pin's own default text and carries changes to the owner module and the GUI variable.
 * SetDefault and UpdateDefault both finish with RemoveIfInnerDefault, which may delete this
 * object, so it has to stay the last call.
 */
#include "document/Plug_decorator_default.h"

#include "document/CUG.h"
#include "document/GuiBindingTypes.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(Plug_decorator_default, PlugDescriptionDecorator, 1)

void Plug_decorator_default::SetDefault(IPlug* p, const CString& text)
{
    default_ = text;
    if (CUG* owner = p->GetOwner()) {
        owner->PassPlugValueToDsp(p);
        owner->SetDocumentModified();
    }
    ApplyToGuiVariable(p);
    RemoveIfInnerDefault(p);
}

void Plug_decorator_default::UpdateDefault(IPlug* p, const CString& text)
{
    // An equal text returns before the document is marked as modified.
    if (text == default_) return;
    default_ = text;
    if (CUG* owner = p->GetOwner()) owner->SetDocumentModified();
    ApplyToGuiVariable(p);
    RemoveIfInnerDefault(p);
}

void Plug_decorator_default::Attach(IPlug* p, bool loaded)
{
    ApplyToGuiVariable(p);
    PlugDescriptionDecorator::Attach(p, loaded);
}

bool Plug_decorator_default::RemoveIfInnerDefault(IPlug* p)
{
    // Without an inner element there is no other default to fall back on, so the decorator stays.
    if (!inner_ || default_ != inner_->GetDefault(p)) return false;
    // This deletes the object, so only the constant answer may follow.
    p->RemoveDecorator(this);
    return true;
}

void Plug_decorator_default::ApplyToGuiVariable(IPlug* p)
{
    if (!p->IsUiCommunication()) return;
    // A GUI pin without a bound variable would go to the document's
    // notification hook, which is empty in this system.
    if (!p->IsDspGuiPin()) return;
    if (generic_feature* variable = p->GetGuiVariable()) SetGuiVariableFromText(variable, p->GetDatatype(), default_);
}

void Plug_decorator_default::Serialize(CArchive& ar)
{
    PlugDescriptionDecorator::Serialize(ar);
    if (ar.IsStoring())
        ar << default_;
    else
        ar >> default_;
}
