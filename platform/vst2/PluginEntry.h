#pragma once
// Exporting a plug-in's entry point. A plug-in library defines
//
//   AEffect* MyEntry(audioMasterCallback host) { ... }
//   VN_VST2_EXPORT_ENTRY(MyEntry)
//
// which exports it as VSTPluginMain (looked up first by Linux hosts) and
// as main. A C++ function cannot be named main and return a pointer, so
// the second export is a function with the assembler name "main". Use the
// macro once, in a shared library only (an executable has its own main).

#include <exception>
#include <new>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/Opcodes.h"

#define VN_VST2_EXPORT_ENTRY(entryFunction)                                                                  \
    extern "C" __attribute__((visibility("default"), used)) AEffect* VSTPluginMain(audioMasterCallback host) \
    {                                                                                                        \
        return entryFunction(host);                                                                          \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"), used)) AEffect* vn_vst2_main_entry(                     \
        audioMasterCallback host) __asm__("main");                                                           \
    extern "C" AEffect* vn_vst2_main_entry(audioMasterCallback host)                                         \
    {                                                                                                        \
        return entryFunction(host);                                                                          \
    }

// The usual entry: no plug-in for a missing host or a host that answers 0
// to audioMasterVersion; otherwise a new Effect(host), whose record is
// returned. A constructor that throws gives no plug-in.
template <class Effect>
AEffect* CreateVstEffect(audioMasterCallback host) noexcept
{
    if (host == nullptr) return nullptr;
    try {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
        AudioEffect* effect = new Effect(host);
        return effect->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
