#pragma once
// Plug-in side base class: holds the effect record handed to the host and
// maps the record's C entry points (dispatcher, process, parameters) onto
// virtual calls. The host owns the lifetime: effClose deletes the object.
// No exception leaves an entry point; a call that throws answers 0 and a
// process call that throws leaves silence in its outputs.

#include <cstdint>
#include <string>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"

class AEffEditor;

class AudioEffect {
public:
    // host may be null (no host calls are then made); the counts set the
    // record's numPrograms and numParams.
    AudioEffect(audioMasterCallback host, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The dispatcher's opcodes as virtual calls. Opcodes this class does not
    // know answer 0. Subclasses that override it call the base for the rest.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // GUI thread.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    // Programs (GUI thread; setProgram may also come on the audio thread).
    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { CopyVstString(name, "", 0); }
    virtual int32_t getProgram() { return curProgram; }

    // Parameters: normalised values 0 to 1; any thread.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    virtual void getParameterLabel(int32_t /*index*/, char* label) { CopyVstString(label, "", 0); }
    virtual void getParameterDisplay(int32_t /*index*/, char* text) { CopyVstString(text, "", 0); }
    virtual void getParameterName(int32_t /*index*/, char* text) { CopyVstString(text, "", 0); }

    // Audio thread. process adds into outputs, processReplacing overwrites them.
    virtual void process(float** /*inputs*/, float** /*outputs*/, int32_t /*sampleFrames*/) {}
    virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, int32_t /*sampleFrames*/) {}

    // State as one block of bytes. getChunk sets *data to a block owned by
    // the plug-in (valid until the next call) and answers its size.
    virtual int32_t getChunk(void** data, bool /*isPreset*/ = false)
    {
        if (data != nullptr) *data = nullptr;
        return 0;
    }
    virtual int32_t setChunk(void* /*data*/, int32_t /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    // Record set-up (during construction).
    virtual void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    virtual void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
    virtual void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }
    virtual void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    virtual void setRealtimeQualities(int32_t qualities) { cEffect.realQualities = qualities; }
    virtual void setOfflineQualities(int32_t qualities) { cEffect.offQualities = qualities; }
    virtual void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void setVersion(int32_t version) { cEffect.version = version; }

    virtual float getSampleRate() { return sampleRate; }
    virtual int32_t getBlockSize() { return blockSize; }

    // Calls to the host.
    virtual int32_t getMasterVersion();  // 1 for hosts that answer 0
    virtual int32_t getCurrentUniqueId();
    virtual void masterIdle();
    // Tells the host of a change made by the plug-in (audioMasterAutomate)
    // after applying it through setParameter.
    virtual void setParameterAutomated(int32_t index, float value);

    AEffect* getAeffect() noexcept { return &cEffect; }
    // The editor is owned by the subclass; setting one sets effFlagsHasEditor.
    void setEditor(AEffEditor* newEditor) noexcept;
    AEffEditor* getEditor() const noexcept { return editor; }
    audioMasterCallback getHostCallback() const noexcept { return audioMaster; }

    // Locale-independent texts for getParameterDisplay; text holds at
    // least kVstMaxParamStrLen bytes and gets at most 7 characters.
    static void dB2string(float value, char* text, int32_t maxLen = kVstMaxParamStrLen);
    static void float2string(float value, char* text, int32_t maxLen = kVstMaxParamStrLen);
    static void int2string(int32_t value, char* text, int32_t maxLen = kVstMaxParamStrLen);
    static void Hz2string(float samples, float rate, char* text, int32_t maxLen = kVstMaxParamStrLen);
    static void ms2string(float samples, float rate, char* text, int32_t maxLen = kVstMaxParamStrLen);

protected:
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setFlag(int32_t flag, bool state) noexcept
    {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    float sampleRate = 44100.0f;
    AEffEditor* editor = nullptr;  // not owned
    audioMasterCallback audioMaster = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t curProgram = 0;
    int32_t blockSize = 1024;
    AEffect cEffect{};

private:
    static intptr_t dispatchEntry(AEffect* e, int32_t opcode, intptr_t index, intptr_t value, void* ptr,
                                  float opt) noexcept;
    static void processEntry(AEffect* e, float** inputs, float** outputs, int32_t frames) noexcept;
    static void processReplacingEntry(AEffect* e, float** inputs, float** outputs, int32_t frames) noexcept;
    static void setParameterEntry(AEffect* e, int32_t index, float value) noexcept;
    static float getParameterEntry(AEffect* e, int32_t index) noexcept;
};

// Formats a value with the given decimals into at most maxLen - 1 bytes,
// independent of the locale. Used by the display helpers.
std::string FormatVstNumber(double value, int decimals);
