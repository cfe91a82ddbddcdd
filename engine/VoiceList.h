#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Voice.h"

class ug_base;
class ug_container;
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
    // The program of `served_by`'s patch manager changed: every module whose
    // parameters it serves gets PatchChange (audio thread).
    void SendPatchChange(const ug_container* served_by, uint32_t time, int program);

    Voice* GetVoice(int i) const noexcept { return voices[static_cast<size_t>(i)]; }

    std::vector<Voice*> voices;   // owned, never empty
};
