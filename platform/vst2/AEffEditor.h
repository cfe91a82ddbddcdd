#pragma once
// Base of a plug-in's editor. The plug-in owns its editor and registers it
// with AudioEffect::setEditor; the dispatcher forwards the editor opcodes.
// All calls come on the host's GUI thread.

#include <cstdint>

#include "platform/vst2/AEffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) noexcept : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Sets *rect to the editor's rectangle (owned by the editor); answers 1,
    // or 0 with *rect null when the editor has no size yet.
    virtual int32_t getRect(ERect** rect)
    {
        if (rect != nullptr) *rect = nullptr;
        return 0;
    }
    // ptr: the parent window (an X11 Window id on Linux).
    virtual int32_t open(void* ptr)
    {
        systemWindow = ptr;
        return 0;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle()
    {
        if (updateFlag != 0) {
            updateFlag = 0;
            update();
        }
    }
    virtual void update() {}
    virtual void postUpdate() { updateFlag = 1; }
    // Key handling: 1 when used, -1 when not, as the host expects.
    virtual int32_t onKeyDown(VstKeyCode& /*keyCode*/) { return -1; }
    virtual int32_t onKeyUp(VstKeyCode& /*keyCode*/) { return -1; }
    virtual int32_t setKnobMode(int32_t /*mode*/) { return 0; }
    virtual bool onWheel(float /*distance*/) { return false; }

    AudioEffect* getEffect() const noexcept { return effect; }
    void* getSystemWindow() const noexcept { return systemWindow; }

protected:
    AudioEffect* effect = nullptr;  // not owned
    void* systemWindow = nullptr;
    int32_t updateFlag = 0;
};
