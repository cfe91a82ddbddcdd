#include "engine/Voice.h"

#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"

Voice::~Voice()
{
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) delete *it;
}

void Voice::AddModule(ug_base* module)
{
    modules.push_back(module);
}

void Voice::Open(VnAudioMaster* master)
{
    audio_master = master;
    running = true;
    for (ug_base* m : modules) {
        m->audio_master = master;
        m->Open();
    }
}

void Voice::Close()
{
    for (ug_base* m : modules) m->Close();
    running = false;
}

ug_base* Voice::FindIoModule() const noexcept
{
    for (ug_base* m : modules)
        if (m->flags & UGF_IO_MODULE) return m;
    return nullptr;
}

ug_base* Voice::FindParameterWatcher() const noexcept
{
    ug_base* found = nullptr;
    for (ug_base* m : modules)
        if (m->flags & UGF_PARAMETER_WATCHER) found = m;
    return found;
}
