#include "document/Plug_decorator_sdk2.h"

#include "document/CUG.h"
#include "document/IPlug.h"
#include "document/PinTypes.h"
#include "document/PatchMemoryLink.h"
#include "document/ProjectFileVersion.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(Plug_decorator_sdk2, PlugDescriptionDecorator, 1)

namespace {
constexpr int32_t kParameterIdVersion = 111380;
}

Plug_decorator_sdk2::~Plug_decorator_sdk2() {
    // The typed GUI value objects are made by the patch-memory layer and
    // handed over through BindPlugVariable; the decorator owns none of them
    // until that layer creates them here.
    ownsBinding_ = false;
}

int Plug_decorator_sdk2::GetParameterId(IPlug* p) {
    const int id = inner_ ? inner_->GetParameterId(p) : -1;
    return (id >= 0 && p->AutoDuplicate()) ? parameterId_ : id;
}

CString Plug_decorator_sdk2::GetValueText(IPlug* p) { return PlugDescriptionDecorator::GetValueText(p); }

CString Plug_decorator_sdk2::GetEnumList(IPlug* p) { return PlugDescriptionDecorator::GetEnumList(p); }

void Plug_decorator_sdk2::DisconnectGuiBinding(IPlug* p) { PlugDescriptionDecorator::DisconnectGuiBinding(p); }

void Plug_decorator_sdk2::CreateBinding(IPlug* p) {
    if (CUG* owner = p->GetOwner()) owner->BindPlugVariable(p->GetPlugId(), this);
}

void Plug_decorator_sdk2::Attach(IPlug* p, bool loaded) {
    CreateBinding(p);
    PlugDescriptionDecorator::Attach(p, loaded);
    CUG* owner = p->GetOwner();
    if (owner && p->IsStored() && !p->IsSpare() && p->GetDirection() == DR_OUT) {
        if (CPatchManager* manager = owner->GetPatchManager()) TiePinToPatchMemory(manager, p);
    }
    ConnectGuiBinding(p);
    if (owner && p->IsAutoEnumList()) owner->UpdateAutoEnumLists();
}

void Plug_decorator_sdk2::ConnectGuiBinding(IPlug* p) {
    if (p->GetDirection() == DR_IN && p->GetDatatype() == DT_ENUM)
        p->NotifyDownstream(p, PLUG_EVENT_ENUM_LIST_CHANGED);
    PlugDescriptionDecorator::ConnectGuiBinding(p);
}

void Plug_decorator_sdk2::Serialize(CArchive& ar) {
    PlugDescriptionDecorator::Serialize(ar);
    if (GetProjectFileVersion() < kParameterIdVersion) return;
    if (ar.IsStoring())
        ar << parameterId_;
    else
        ar >> parameterId_;
}
