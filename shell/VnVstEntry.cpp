/*
 * Answers a host's request for a plug-in: it asks the host's version, starts the globals, then
 * builds the object.
 */
#include "shell/VnVstEntry.h"

#include "platform/vst2/Opcodes.h"
#include "shell/Startup.h"
#include "shell/VnVst.h"

AEffect* VnVstMain(audioMasterCallback host) noexcept
{
    if (host == nullptr) return nullptr;
    try {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
        StartUpGlobals();
        bool failed = false;
        auto* plugin = new VnVst(host, failed);
        // The constructor reports failure through the flag, so the object still has to be deleted
        // here.
        if (failed) {
            delete plugin;
            return nullptr;
        }
        return plugin->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
