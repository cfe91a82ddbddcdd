#include "shell/CVarnolaAppBase.h"

#include "document/IdleClient.h"
#include "registry/imbedded_file.h"

#include <algorithm>

CVarnolaAppBase::~CVarnolaAppBase()
{
    while (!m_embeddedFiles.IsEmpty())
        delete m_embeddedFiles.RemoveHead();
}

void CVarnolaAppBase::AddEmbeddedFiles(CObList& files)
{
    if (files.IsEmpty())
        return;
    const bool keep = m_embeddedFiles.IsEmpty();
    while (!files.IsEmpty()) {
        CObject* file = files.RemoveHead();
        if (keep)
            m_embeddedFiles.AddTail(file);
        else
            delete file;
    }
}

void CVarnolaAppBase::AddIdleClient(IdleClient* client)
{
    if (client && client->OnIdle() && std::find(m_idleClients.begin(), m_idleClients.end(), client) == m_idleClients.end())
        m_idleClients.push_back(client);
}

void CVarnolaAppBase::RemoveIdleClient(IdleClient* client)
{
    std::erase(m_idleClients, client);
}
