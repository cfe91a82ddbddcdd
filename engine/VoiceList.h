#pragma once
#include <cstddef>
#include <vector>

#include "engine/Voice.h"

class ug_base;
class VnAudioMaster;

// The voices of a processing container; voice 0 always exists and holds every
// module of the container.
class VoiceList {
public:
    VoiceList();
    virtual ~VoiceList();
    VoiceList(const VoiceList&) = delete;
    VoiceList& operator=(const VoiceList&) = delete;

    void AddModuleToLastVoice(ug_base* module);
    // Every module of every voice, nested containers' modules first.
    void CollectModules(std::vector<ug_base*>& out) const;
    void SetupNestedContainers();
    void OpenVoices(VnAudioMaster* master);
    void CloseVoices();
    void CreateVoices() {}

    Voice* GetVoice(int i) const noexcept { return voices[static_cast<size_t>(i)]; }

    std::vector<Voice*> voices;   // owned, never empty
};
