#pragma once
#include <cstdint>
#include <vector>

class ug_base;
class VnAudioMaster;

// One voice of a container: the modules it runs (voice 0 holds every module
// of the container). Owns its modules.
class Voice {
public:
    explicit Voice(int number) : voice_number(number) {}
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void AddModule(ug_base* module);
    // Opens every module with the master (GUI thread, engine stopped).
    void Open(VnAudioMaster* master);
    void Close();
    ug_base* FindIoModule() const noexcept;
    ug_base* FindParameterWatcher() const noexcept;

    std::vector<ug_base*> modules;   // owned
    ug_base* note_source = nullptr;  // not owned
    uint32_t release_time = 0;
    int32_t voice_number;
    bool running = false;
    VnAudioMaster* audio_master = nullptr;
};
