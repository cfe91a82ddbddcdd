/*
 * Sets and archives a pin's name. The member is updated before anything is notified, because
 * listeners receive a pointer to it.
 */
#include "document/Plug_decorator_namable.h"

#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "document/NotificationCodes.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(Plug_decorator_namable, PlugDescriptionDecorator, 1)

void Plug_decorator_namable::SetName(IPlug* p, const CString& text)
{
    name_ = text;
    CUG* owner = p->GetOwner();
    CVarnolaDocBase* doc = owner ? owner->GetDocument() : nullptr;
    // Without an owner, a document or a finished load the new name is kept silently.
    if (!doc || !doc->IsLoaded()) return;
    p->Notify(NOTIFY_TEXT, &name_);
    owner->OnPlugsChanged();
    doc->SetModifiedFlag(true);
}

void Plug_decorator_namable::Serialize(CArchive& ar)
{
    PlugDescriptionDecorator::Serialize(ar);
    if (ar.IsStoring())
        ar << name_;
    else
        ar >> name_;
}
