/*
 * Describes a pin from fields kept in the object itself and archives them. Default text is not
 * kept here: it goes to a new decorator inserted through the pin.
 */
#include "document/PlugDescriptionSelfContained.h"

#include "document/PlugDescriptionDecorator.h"
#include "document/Plug_decorator_default.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(PlugDescriptionSelfContained, CObject, 1)

PlugDescriptionSelfContained::~PlugDescriptionSelfContained()
{
    ForgetChainClaim(this);
}

bool PlugDescriptionSelfContained::HasEditableValue(IPlug* p)
{
    // Asks the pin, not direction_, so elements in front of this one can have their say.
    return p->GetDirection() == DR_OUT;
}

void PlugDescriptionSelfContained::SetDefault(IPlug* p, const CString& text)
{
    // An empty text adds no decorator.
    if (text.IsEmpty()) return;
    p->InsertDecorator(new Plug_decorator_default())->SetDefault(p, text);
}

void PlugDescriptionSelfContained::UpdateDefault(IPlug* p, const CString& text)
{
    if (text.IsEmpty()) return;
    p->InsertDecorator(new Plug_decorator_default())->UpdateDefault(p, text);
}

void PlugDescriptionSelfContained::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order must match the read below; the flag travels as one byte, and any non-zero
        // value reads as true.
        ar << pinId_ << static_cast<uint8_t>(minimised_ ? 1 : 0) << name_ << datatype_ << direction_;
    } else {
        uint8_t minimised = 0;
        ar >> pinId_ >> minimised >> name_ >> datatype_ >> direction_;
        minimised_ = minimised != 0;
    }
}
