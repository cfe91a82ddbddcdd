/*
 * Gives document objects their stored type and handle, and passes requests for the document or
 * patch manager up the parent chain until an override answers. A loaded object enters the handle
 * map through RegisterHandle under its stored handle, while one inserted by code gets its handle
 * from Attach. Both need the parent link first: without a document they do nothing.
 */
#include "document/CDocOb.h"

#include "document/CContainer.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

IMPLEMENT_SERIAL(CDocOb, CObject, 1)

namespace {
// Files up to this version carry no type record and no handle.
constexpr int32_t kTypeAndHandleVersion = 110000;
// Files below this version carry a reference to the parent container.
constexpr int32_t kParentReferenceVersion = 59;
}  // namespace

CDocOb::CDocOb() = default;

CDocOb::CDocOb(Module_Info* type) : type_(type) {}

CDocOb::~CDocOb() = default;

void CDocOb::Serialize(CArchive& ar)
{
    const int32_t version = GetProjectFileVersion();
    // Reading and writing must keep the same order, type and then handle. The two version tests
    // leave a gap: version 58 has only the parent reference, 59 to 110000 has neither part, and
    // 110001 has type and handle.
    if (version > kTypeAndHandleVersion) {
        if (ar.IsStoring()) {
            ar.WriteObject(type_);
            ar << static_cast<int32_t>(GetHandle());
        } else {
            ar >> type_;
            int32_t handle = 0;
            ar >> handle;
            SetHandle(handle);
        }
    }
    // Even an unwanted reference has to be read, or the next field would start at the wrong place
    // in the archive.
    if (version < kParentReferenceVersion) {
        // The parent is set again after the load; the reference is dropped.
        if (ar.IsStoring())
            ar.WriteObject(nullptr);
        else
            ar.ReadObject(RUNTIME_CLASS(CContainer));
    }
}

void CDocOb::RegisterHandle(bool)
{
    if (CVarnolaDocBase* doc = GetDocument()) doc->GetHandleMap().Insert(this);
}

void CDocOb::Attach(bool loaded)
{
    if (loaded) return;
    if (CVarnolaDocBase* doc = GetDocument()) doc->GetHandleMap().Register(this);
}

CVarnolaDocBase* CDocOb::GetDocument()
{
    return parent_ ? parent_->GetDocument() : nullptr;
}

CString CDocOb::GetDescriptionCaption()
{
    CString caption = type_ ? type_->GetName() : CString();
    const CString title = GetTitle();
    if (title != caption) caption += CString(u" '") + title + CString(u"'");
    return caption;
}

void CDocOb::GetDescription()
{
    // The runtime document ignores requests to open property views.
}

DocRect CDocOb::GetViewPlacement(int)
{
    return {};
}

void CDocOb::Delete()
{
    // Handle and document are fetched first because no member can be read after the object deletes
    // itself. The object must come from new, and callers must not touch it afterwards.
    const int handle = GetHandle();
    CVarnolaDocBase* doc = GetDocument();
    if (parent_) parent_->RemoveChild(this);
    if (doc) doc->SetModifiedFlag(true);
    delete this;
    if (doc) doc->GetHandleMap().RemoveHandle(handle);
}

void CDocOb::LinkToContainer(CContainer* parent)
{
    SetContainer(parent);
}

DocRect CDocOb::GetRect(int)
{
    return {};
}

CString CDocOb::GetTitle()
{
    return CString();
}

void CDocOb::SetSelected(bool flag, bool exclusive)
{
    // Passing this object as the exception leaves its own flag to the test below, so selecting it
    // twice notifies listeners once.
    if (exclusive && parent_) parent_->SetChildrenSelected(false, this);
    if (flag != selected_) {
        selected_ = flag;
        Notify(NOTIFY_PICKED, reinterpret_cast<void*>(static_cast<intptr_t>(flag ? 1 : 0)));
    }
}

int CDocOb::GetModuleFlags()
{
    return type_ ? type_->GetFlags() : 0;
}

DocPoint CDocOb::GetViewScroll(int)
{
    return {};
}

void CDocOb::RelinkModuleInfo(bool)
{
    if (!type_) return;  // old files give some objects no type record
    // The registry's record replaces the archived one. When the ID is not found, a type that still
    // counts as registered stays; otherwise the type becomes null, and GetModuleFlags then returns
    // 0.
    if (Module_Info* registered = LookupModuleInfo(type_->GetId()))
        type_ = registered;
    else if (!type_->IsRegistered())
        type_ = nullptr;  // an archived record the registry will not keep
}

CPatchManager* CDocOb::GetPatchManager()
{
    return parent_ ? parent_->GetPatchManager() : nullptr;
}

void CDocOb::SetDocumentModified()
{
    if (CVarnolaDocBase* doc = GetDocument()) doc->SetModifiedFlag(true);
}

void CDocOb::AddToIdleList()
{
    if (CVarnolaDocBase* doc = GetDocument()) doc->AddIdleClient(this);
}

void CDocOb::RemoveFromIdleList()
{
    if (CVarnolaDocBase* doc = GetDocument()) doc->RemoveIdleClient(this);
}
