#include "engine/VoiceList.h"

#include "engine/ug_container.h"

VoiceList::VoiceList()
{
    voices.push_back(new Voice(0));
}

VoiceList::~VoiceList()
{
    for (auto it = voices.rbegin(); it != voices.rend(); ++it) delete *it;
}

void VoiceList::AddModuleToLastVoice(ug_base* module)
{
    voices.back()->AddModule(module);
}

void VoiceList::CollectModules(std::vector<ug_base*>& out) const
{
    for (Voice* v : voices) {
        for (ug_base* m : v->modules)
            if (auto* c = dynamic_cast<ug_container*>(m)) c->CollectModules(out);
        for (ug_base* m : v->modules) out.push_back(m);
    }
}

void VoiceList::SetupNestedContainers()
{
    for (Voice* v : voices)
        for (ug_base* m : v->modules)
            if (auto* c = dynamic_cast<ug_container*>(m)) c->SetupVoices();
}

void VoiceList::OpenVoices(VnAudioMaster* master)
{
    for (Voice* v : voices) v->Open(master);
}

void VoiceList::CloseVoices()
{
    for (Voice* v : voices) v->Close();
}

void VoiceList::SendPatchChange(const ug_container* served_by, uint32_t time, int program)
{
    for (Voice* v : voices)
        for (ug_base* m : v->modules)
            if (m->patch_parameter_container == served_by) m->PatchChange(time, program);
}
