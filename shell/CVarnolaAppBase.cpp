/*
 * Keeps the embedded files and the idle clients for the document, and passes file dialogs and name
 * lookups on to free functions, adding the plug-in's data folder. The files are owned and deleted
 * here; the clients are only pointed to.
 */
#include "shell/CVarnolaAppBase.h"

#include "document/IdleClient.h"
#include "registry/imbedded_file.h"
#include "shell/BrowseForFile.h"
#include "shell/PluginFiles.h"

#include <algorithm>

CVarnolaAppBase::~CVarnolaAppBase()
{
    while (!m_embeddedFiles.IsEmpty()) delete m_embeddedFiles.RemoveHead();
}

void CVarnolaAppBase::AddEmbeddedFiles(CObList& files)
{
    // A second load keeps the first files; the new ones stay with the caller.
    if (files.IsEmpty() || !m_embeddedFiles.IsEmpty()) return;
    while (!files.IsEmpty()) m_embeddedFiles.AddTail(files.RemoveHead());
}

void CVarnolaAppBase::AddIdleClient(IdleClient* client)
{
    // The client is called before the list is searched, so one that adds itself during OnIdle is
    // not kept twice.
    if (client && client->OnIdle() &&
        std::find(m_idleClients.begin(), m_idleClients.end(), client) == m_idleClients.end())
        m_idleClients.push_back(client);
}

void CVarnolaAppBase::RemoveIdleClient(IdleClient* client)
{
    std::erase(m_idleClients, client);
}

int CVarnolaAppBase::BrowseForFile(bool open, const CString& extension, CString& fileName)
{
    // The :: is needed, as the member hides the free function.
    return ::BrowseForFile(open, extension, fileName, GetPluginDataFolder(), DialogOwner());
}

CString CVarnolaAppBase::ResolveFilename(const CString& name, const CString& defaultExtension)
{
    return ::ResolveFilename(name, defaultExtension, GetPluginDataFolder());
}
