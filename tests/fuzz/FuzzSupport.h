#pragma once
// What the fuzz targets share: a message sink that swallows the boxes a
// damaged input causes, the projects the targets play, and a small host that
// opens the plug-in on project bytes and runs it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/vst2/AEffect.h"

namespace vn::fuzz {

// Installs the silent message sink once per process.
void QuietMessages();

// The level effect of the default project (patch memory, four programs).
const std::vector<uint8_t>& LevelProjectBytes();
// A document with nested containers, wires, a voice generator and a
// disabled module, as the plug-in reads it.
const std::vector<uint8_t>& SynthProjectBytes();
// A small project that carries the sample skins of testkit/SkinSample.h.
const std::vector<uint8_t>& SkinnedProjectBytes();

// The plug-in built on the project bytes; null when it refuses them.
// Closed on destruction.
class HostedPlugin {
public:
    explicit HostedPlugin(std::vector<uint8_t> project);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    AEffect* effect() const { return effect_; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // Sample rate, block size and mains on.
    void Start(int32_t block);
    // One block of every channel; MIDI bytes (three per event) at the
    // offsets given, clamped into the block.
    void Process(int32_t frames, std::span<const uint8_t> midi);

private:
    AEffect* effect_ = nullptr;
    std::vector<std::vector<float>> in_, out_;
};

}  // namespace vn::fuzz
