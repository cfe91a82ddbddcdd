#pragma once

// The application object's part that the document talks to: it keeps the
// project's embedded files and the idle clients. GUI thread only.

#include "document/DocumentApp.h"
#include "platform/mfc/CObList.h"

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

protected:
    // The kept idle clients, in the order they joined (not owned).
    std::vector<IdleClient*>& IdleClients() { return m_idleClients; }
    const std::vector<IdleClient*>& IdleClients() const { return m_idleClients; }

private:
    CObList m_embeddedFiles;  // of imbedded_file, owned
    std::vector<IdleClient*> m_idleClients;
};
