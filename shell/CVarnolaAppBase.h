#pragma once

// The application object's part that the document talks to: it keeps the
// project's embedded files and the idle clients and shows the file dialog.
// GUI thread only.

#include "document/DocumentApp.h"
#include "platform/mfc/CObList.h"
#include "platform/wnd/WndTypes.h"

#include <vector>

class IdleClient;

class CVarnolaAppBase : public DocumentApp {
public:
    CVarnolaAppBase() = default;
    virtual ~CVarnolaAppBase();
    CVarnolaAppBase(const CVarnolaAppBase&) = delete;
    CVarnolaAppBase& operator=(const CVarnolaAppBase&) = delete;

    void AddEmbeddedFiles(CObList& files) override;

    const CObList& GetEmbeddedFiles() const { return m_embeddedFiles; }

    void AddIdleClient(IdleClient* client) override;
    void RemoveIdleClient(IdleClient* client) override;

    // Over the plug-in's data folder; the dialog belongs to DialogOwner.
    int BrowseForFile(bool open, const CString& extension, CString& fileName) override;
    CString ResolveFilename(const CString& name, const CString& defaultExtension) override;

protected:
    // The window a file dialog belongs to (its root picks the modal
    // services); the base has none.
    virtual vn::wnd::HWND DialogOwner() const { return nullptr; }
    // The kept idle clients, in the order they joined (not owned).
    std::vector<IdleClient*>& IdleClients() { return m_idleClients; }
    const std::vector<IdleClient*>& IdleClients() const { return m_idleClients; }

private:
    CObList m_embeddedFiles;  // of imbedded_file, owned
    std::vector<IdleClient*> m_idleClients;
};
