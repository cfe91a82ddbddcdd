/*
 * Keeps one current host and a list of living clients, which enter and leave it through their
 * constructor and destructor. Replacing one host by another tells each client null first, then the
 * new host.
 */
#include "gui/NativeWindowHost.h"

#include <algorithm>
#include <vector>

namespace {

NativeWindowHost* g_host = nullptr;

std::vector<NativeWindowClient*>& Clients()
{
    // Made on first use, so a client constructed during static initialization finds a ready list.
    static std::vector<NativeWindowClient*> clients;
    return clients;
}

}  // namespace

NativeWindowClient::NativeWindowClient()
{
    Clients().push_back(this);
}

NativeWindowClient::~NativeWindowClient()
{
    auto& clients = Clients();
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

void SetNativeWindowHost(NativeWindowHost* host)
{
    if (host == g_host) return;
    if (g_host) {
        // A copy: a client may go while it is told.
        const std::vector<NativeWindowClient*> clients = Clients();
        for (NativeWindowClient* client : clients)
            if (std::find(Clients().begin(), Clients().end(), client) != Clients().end())
                client->OnNativeWindowHost(nullptr);
    }
    // Changed only after the clients heard null, so GetNativeWindowHost still returns the old host
    // during those calls.
    g_host = host;
    if (!host) return;
    const std::vector<NativeWindowClient*> clients = Clients();
    for (NativeWindowClient* client : clients)
        if (std::find(Clients().begin(), Clients().end(), client) != Clients().end()) client->OnNativeWindowHost(host);
}

NativeWindowHost* GetNativeWindowHost() noexcept
{
    return g_host;
}
