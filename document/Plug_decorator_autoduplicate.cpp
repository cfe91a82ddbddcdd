/*
 * Archives the pin id after the base class's own data, in the same order for storing and loading.
 */
#include "document/Plug_decorator_autoduplicate.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(Plug_decorator_autoduplicate, PlugDescriptionDecorator, 1)

void Plug_decorator_autoduplicate::Serialize(CArchive& ar)
{
    PlugDescriptionDecorator::Serialize(ar);
    if (ar.IsStoring())
        ar << pinId_;
    else
        ar >> pinId_;
}
