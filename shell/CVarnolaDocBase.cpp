/*
 * Creates an empty project and finds its top container, which is the first enabled container
 * directly below the root and not the root itself. The idle client calls do nothing here.
 */
#include "shell/CVarnolaDocBase.h"

#include "document/CContainer.h"
#include "platform/mfc/CObList.h"
#include "registry/ModuleRegistry.h"

CVarnolaDocBase::CVarnolaDocBase(CVarnolaAppBase* app) : m_app(app) {}

CVarnolaDocBase::~CVarnolaDocBase() {
    delete m_root;
    m_root = nullptr;
}

int CVarnolaDocBase::OnNewDocument() {
    delete m_root;
    m_root = nullptr;
    auto* root = new CContainer(LookupModuleInfo(CString(u"Container")));
    // Stored at once, so the destructor still deletes the root if a later step throws.
    m_root = root;
    root->SetTitle(CString(u"Main"));
    root->SetDocument(this);
    root->Attach(false);
    m_loaded = true;
    SetModifiedFlag(false);
    return 1;
}

CContainer* CVarnolaDocBase::GetTopContainer() const {
    if (!m_root) return nullptr;
    CObList& children = m_root->Children();
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        auto* container = dynamic_cast<CContainer*>(children.GetNext(pos));
        if (container && !container->IsDisabled()) return container;
    }
    return nullptr;
}

void CVarnolaDocBase::AddIdleClient(IdleClient*) {}
void CVarnolaDocBase::RemoveIdleClient(IdleClient*) {}
