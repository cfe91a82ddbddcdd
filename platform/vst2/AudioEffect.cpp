/*
 * Turns the C function pointers of the effect record into virtual calls on the plug-in object, and
 * carries the plug-in's own requests to the host. The constructor fills the record and stores the
 * object's address in it; each static entry point gets the object back through EffectOf, makes the
 * virtual call and catches whatever it throws. Opcodes pass on through dispatcher, which tests
 * pointers before handing them to the methods. The last functions format numbers as short display
 * texts, cut to the size of the caller's buffer.
 */
#include "platform/vst2/AudioEffect.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/vst2/AEffEditor.h"

namespace {

AudioEffect* EffectOf(AEffect* e) noexcept
{
    // The magic number is compared before object is read, so a null or foreign record gives null
    // and the entry points return without calling anything.
    return (e != nullptr && e->magic == kEffectMagic) ? static_cast<AudioEffect*>(e->object) : nullptr;
}

void ClearOutputs(AEffect* e, float** outputs, int32_t frames) noexcept
{
    if (outputs == nullptr || frames <= 0) return;
    for (int32_t c = 0; c < e->numOutputs; ++c) {
        if (outputs[c] != nullptr) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
    }
}

void WriteText(const std::string& s, char* text, int32_t maxLen) noexcept
{
    if (text == nullptr || maxLen <= 0) return;
    // CopyVstString writes its terminator after maxBytes bytes, hence the minus one: with a buffer
    // of 8, "44100.00" arrives as "44100.0".
    CopyVstString(text, s.c_str(), static_cast<size_t>(maxLen - 1));
}

}  // namespace

std::string FormatVstNumber(double value, int decimals)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // Fixed notation spells out every integer digit. 1e100 with 2 decimals needs 104 characters,
    // more than buf holds, and to_chars then reports an error.
    if (r.ec != std::errc()) return "huge";
    return std::string(buf, r.ptr);
}

// The record is zeroed by its initialiser in the class, so what is not set here, such as flags,
// initialDelay and processDoubleReplacing, starts as 0 or null. Subclasses change the record
// afterwards through the setters.
AudioEffect::AudioEffect(audioMasterCallback host, int32_t programs, int32_t params)
    : audioMaster(host), numPrograms(programs), numParams(params)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEntry;
    cEffect.process = &AudioEffect::processEntry;
    cEffect.setParameter = &AudioEffect::setParameterEntry;
    cEffect.getParameter = &AudioEffect::getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the same type EffectOf casts back to. A subclass pointer
    // stored here could come back wrong under multiple inheritance.
    cEffect.object = this;
    cEffect.uniqueID = VstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingEntry;
}

AudioEffect::~AudioEffect()
{
    cEffect.object = nullptr;
}

void AudioEffect::setEditor(AEffEditor* newEditor) noexcept
{
    // Passing null detaches the editor and clears the flag. The previous editor is not deleted.
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (audioMaster == nullptr) return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

int32_t AudioEffect::getMasterVersion()
{
    const intptr_t v = callHost(audioMasterVersion);
    // callHost also answers 0 when there is no host, so that case reads as version 1 too.
    return v == 0 ? 1 : static_cast<int32_t>(v);
}

int32_t AudioEffect::getCurrentUniqueId()
{
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // Applied first, so a host that reads the parameter back while handling audioMasterAutomate
    // gets the new value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        // close has run while the subclass was still whole. From here on no member may be touched,
        // which is why the answer is a constant and dispatchEntry just passes it on.
        delete this;
        return 1;
    case effSetProgram:
        // Programs count from 0, so with 16 programs 15 is the last one accepted; other values
        // leave the current program as it is.
        if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr) setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr) getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr) getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr) getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr != nullptr) getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        if (editor == nullptr || ptr == nullptr) return 0;
        return editor->getRect(static_cast<ERect**>(ptr));
    case effEditOpen:
        return editor != nullptr ? editor->open(ptr) : 0;
    case effEditClose:
        if (editor != nullptr) editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr) editor->idle();
        return 0;
    case effIdentify:
        return kVstIdentifyAnswer;
    case effGetChunk:
        if (ptr == nullptr) return 0;
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // The upper bound keeps the cast below from changing the size. For both chunk opcodes a
        // nonzero index means a single preset.
        if (ptr == nullptr || value < 0 || value > INT32_MAX) return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchEntry(AEffect* e, int32_t opcode, intptr_t index, intptr_t value, void* ptr,
                                    float opt) noexcept
{
    AudioEffect* self = EffectOf(e);
    if (self == nullptr) return 0;
    try {
        return self->dispatcher(opcode, static_cast<int32_t>(index), value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void AudioEffect::processEntry(AEffect* e, float** inputs, float** outputs, int32_t frames) noexcept
{
    AudioEffect* self = EffectOf(e);
    if (self == nullptr || frames <= 0) return;
    try {
        self->process(inputs, outputs, frames);
    } catch (...) {}
}

void AudioEffect::processReplacingEntry(AEffect* e, float** inputs, float** outputs, int32_t frames) noexcept
{
    AudioEffect* self = EffectOf(e);
    if (self == nullptr || frames <= 0) return;
    try {
        self->processReplacing(inputs, outputs, frames);
    } catch (...) {
        // processReplacing may have thrown halfway through a block, so the whole block is zeroed
        // rather than leaving old or partial samples to be played.
        ClearOutputs(e, outputs, frames);
    }
}

void AudioEffect::setParameterEntry(AEffect* e, int32_t index, float value) noexcept
{
    AudioEffect* self = EffectOf(e);
    if (self == nullptr) return;
    try {
        self->setParameter(index, value);
    } catch (...) {}
}

float AudioEffect::getParameterEntry(AEffect* e, int32_t index) noexcept
{
    AudioEffect* self = EffectOf(e);
    if (self == nullptr) return 0.0f;
    try {
        return self->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

void AudioEffect::dB2string(float value, char* text, int32_t maxLen)
{
    // The logarithm has no finite value here, so zero and negative levels share one text. Above
    // zero, 0.5 gives "-6.02".
    if (value <= 0.0f) {
        WriteText("-oo", text, maxLen);
        return;
    }
    WriteText(FormatVstNumber(20.0 * std::log10(static_cast<double>(value)), 2), text, maxLen);
}

void AudioEffect::float2string(float value, char* text, int32_t maxLen)
{
    WriteText(FormatVstNumber(value, 3), text, maxLen);
}

void AudioEffect::int2string(int32_t value, char* text, int32_t maxLen)
{
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    WriteText(std::string(buf, r.ptr), text, maxLen);
}

void AudioEffect::Hz2string(float samples, float rate, char* text, int32_t maxLen)
{
    if (samples == 0.0f) {
        WriteText("0", text, maxLen);
        return;
    }
    // samples is the length of one period: 100 samples at a rate of 44100 give "441.00".
    WriteText(FormatVstNumber(static_cast<double>(rate) / samples, 2), text, maxLen);
}

void AudioEffect::ms2string(float samples, float rate, char* text, int32_t maxLen)
{
    if (rate == 0.0f) {
        WriteText("0", text, maxLen);
        return;
    }
    // The double constant keeps the arithmetic out of float; 441 samples at 44100 give "10.00".
    WriteText(FormatVstNumber(samples * 1000.0 / rate, 2), text, maxLen);
}
