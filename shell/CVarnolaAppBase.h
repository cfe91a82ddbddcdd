#pragma once

// The application object's part that the document reader talks to: it keeps
// the project's embedded files. (The rest of the application object, engine
// control, idle clients and folders, joins this class.) GUI thread only.

#include "platform/mfc/CObList.h"

#include <vector>

class IdleClient;

class CVarnolaAppBase {
public:
    CVarnolaAppBase() = default;
    virtual ~CVarnolaAppBase();
    CVarnolaAppBase(const CVarnolaAppBase&) = delete;
    CVarnolaAppBase& operator=(const CVarnolaAppBase&) = delete;

    // Called once per project read with the embedded files (imbedded_file
    // objects). Takes every file off the list when it holds none yet; a
    // second load keeps the first files and leaves the new ones on the list,
    // where the reader deletes them once the read is over (the archive may
    // still refer to them until then).
    virtual void AddEmbeddedFiles(CObList& files);

    const CObList& GetEmbeddedFiles() const { return m_embeddedFiles; }

    // Gives the client one idle call at once and keeps it when it answers
    // true. Not owned.
    virtual void AddIdleClient(IdleClient* client);
    virtual void RemoveIdleClient(IdleClient* client);

protected:
    // The kept idle clients, in the order they joined (not owned).
    std::vector<IdleClient*>& IdleClients() { return m_idleClients; }
    const std::vector<IdleClient*>& IdleClients() const { return m_idleClients; }

private:
    CObList m_embeddedFiles;  // of imbedded_file, owned
    std::vector<IdleClient*> m_idleClients;
};
