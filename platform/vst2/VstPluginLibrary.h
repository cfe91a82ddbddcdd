#pragma once
// Host side: one VST 2 plug-in library, loaded with dlopen, and the effect
// its entry point returned. The entry is looked up as VSTPluginMain, then
// as main; the record's magic is checked. Calls of the plug-in reach the
// VstHostCallback given to Load. GUI thread unless a call says otherwise.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstHostCallback.h"
#include "platform/win/DynamicLibrary.h"

enum class VstLoadStatus {
    Loaded,
    CannotOpen,  // dlopen failed
    NoEntry,     // neither VSTPluginMain nor main
    NoEffect,    // the entry returned null (or threw)
    BadMagic,    // the record's first word is not 'VstP'
    BadRecord,   // negative or implausible counts
};

class VstPluginLibrary {
public:
    VstPluginLibrary() = default;
    ~VstPluginLibrary();
    VstPluginLibrary(const VstPluginLibrary&) = delete;
    VstPluginLibrary& operator=(const VstPluginLibrary&) = delete;

    // Loads the library at path (a name without "/" is taken from the
    // current folder, never searched for) and calls its entry. host is not
    // owned and must outlive the loaded plug-in. On failure nothing stays
    // loaded and ErrorText() tells why.
    VstLoadStatus Load(const std::string& path, VstHostCallback& host);
    // effClose, then the library is closed. Safe to call when nothing is loaded.
    void Unload() noexcept;

    bool IsLoaded() const noexcept { return effect_ != nullptr; }
    AEffect* Effect() const noexcept { return effect_; }
    VstHostCallback* Host() const noexcept { return host_; }
    const std::string& Path() const noexcept { return path_; }
    const std::string& ErrorText() const noexcept { return error_; }
    // The dynamic loader's own text after CannotOpen, else empty.
    const std::string& LoaderErrorText() const noexcept { return loaderError_; }
    // Name of the entry that was found: "VSTPluginMain" or "main".
    const std::string& EntryName() const noexcept { return entryName_; }

    // Any thread; 0 when nothing is loaded.
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const noexcept;
    // A text opcode (names, labels, displays, strings): the plug-in writes
    // into a zeroed buffer much larger than the interface's limits, since
    // many plug-ins overrun them; the text ends at its first zero byte.
    std::string GetText(int32_t opcode, int32_t index = 0, intptr_t value = 0) const;
    // The plug-in's chunk (bank when preset is false), copied; empty when it
    // has none or answers an implausible size.
    std::vector<uint8_t> GetChunk(bool preset) const;
    // Answers the plug-in's answer to effSetChunk.
    intptr_t SetChunk(const std::vector<uint8_t>& bytes, bool preset) const;

    float GetParameter(int32_t index) const noexcept;
    void SetParameter(int32_t index, float value) const noexcept;

    // Audio thread. Hands events over for the next Process call.
    void ProcessEvents(VstEvents* events) const noexcept;
    // Audio thread. Replacing processing when the plug-in offers it, else
    // the outputs are cleared and the accumulating call is made. inputs and
    // outputs hold numInputs and numOutputs channels of frames samples.
    void Process(float** inputs, float** outputs, int32_t frames) const noexcept;

private:
    static intptr_t HostEntry(AEffect* effect, int32_t opcode, intptr_t index, intptr_t value, void* ptr,
                              float opt) noexcept;
    VstLoadStatus Fail(VstLoadStatus status, std::string text);
    // Unloads the library and forgets its path and host; the effect is already gone.
    void CloseLibrary() noexcept;

    vn::win::DynamicLibrary library_;
    AEffect* effect_ = nullptr;
    VstHostCallback* host_ = nullptr;
    std::string path_;
    std::string error_;
    std::string loaderError_;
    std::string entryName_;
};
