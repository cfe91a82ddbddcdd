/*
 * Adds a second layer of opcodes on top of AudioEffect and wraps further host requests as methods.
 * The dispatcher unpacks index, value, ptr and opt into typed arguments, calls one virtual method
 * or the editor, and leaves unknown opcodes to the base class. The host wrappers go the other way
 * through callHost, so without a host they see an answer of 0. The final group creates, releases
 * and copies speaker arrangements, whose memory belongs to whoever holds the pointer and has to go
 * back through deallocateArrangement.
 */
#include "platform/vst2/AudioEffectX.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/vst2/AEffEditor.h"

namespace {

constexpr int32_t kMaxArrangementChannels = 1024;

// Bytes of an arrangement of n channels; never less than the declared record.
size_t ArrangementBytes(int32_t channels)
{
    // The record declares eight speakers, so smaller counts are rounded up: 2 channels still get
    // room for 8, while 10 get room for 10.
    const size_t n = static_cast<size_t>(std::max(channels, 8));
    return offsetof(VstSpeakerArrangement, speakers) + n * sizeof(VstSpeakerProperties);
}

}  // namespace

AudioEffectX::AudioEffectX(audioMasterCallback host, int32_t programs, int32_t params)
    : AudioEffect(host, programs, params)
{}

AudioEffectX::~AudioEffectX() = default;

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // The same pointer as ptr, typed for the opcodes that exchange text.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // && binds tighter than ?:, so a null text answers 0 without reaching the method. The
        // similar lines below work the same way.
        return text != nullptr && string2parameter(index, text) ? 1 : 0;
    case effGetNumProgramCategories:
        return getNumCategories();
    case effGetProgramNameIndexed:
        // The category travels in value and the program number in index, the reverse of the order
        // one might expect from the argument list.
        return text != nullptr && getProgramNameIndexed(static_cast<int32_t>(value), index, text) ? 1 : 0;
    case effCopyProgram:
        return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        // The input arrangement arrives as an address in value, the output one in ptr. Neither is
        // tested here, so an override has to be ready for null.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effSetBlockSizeAndSampleRate:
        setBlockSizeAndSampleRate(static_cast<int32_t>(value), opt);
        return 0;
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetErrorText:
        return text != nullptr && getErrorText(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return text != nullptr ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effIdle:
        return fxIdle();
    case effGetIcon:
        return reinterpret_cast<intptr_t>(getIcon());
    case effSetViewPosition:
        return setViewPosition(index, static_cast<int32_t>(value)) ? 1 : 0;
    case effGetParameterProperties:
        return ptr != nullptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effKeysRequired:
        return keysRequired() ? 1 : 0;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        if (editor == nullptr) return 0;
        // The host spreads the key over three arguments: character in index, virtual key in value,
        // modifiers in opt. The record lives on this stack frame, so the editor must copy what it
        // wants to keep.
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        return opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
    }
    case effSetEditKnobMode:
        return editor != nullptr ? editor->setKnobMode(static_cast<int32_t>(value)) : 0;
    case effGetCurrentMidiProgram:
        return getCurrentMidiProgram(index, ptr);
    case effGetSpeakerArrangement:
        // Both arguments are addresses of pointers to be filled in, so unlike the setter this
        // opcode needs both of them.
        if (value == 0 || ptr == nullptr) return 0;
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case effShellGetNextPlugin:
        return text != nullptr ? getNextShellPlugin(text) : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        return setTotalSampleToProcess(static_cast<int32_t>(value));
    case effSetPanLaw:
        return setPanLaw(static_cast<int32_t>(value), opt) ? 1 : 0;
    case effBeginLoadBank:
        return ptr != nullptr ? beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginLoadProgram:
        return ptr != nullptr ? beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr)) : 0;
    case effBeginSetProgram:
        return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
        return endSetProgram() ? 1 : 0;
    default:
        // The qualified name matters: a plain virtual call would come straight back here. effClose
        // also takes this path and deletes the object, so nothing may be done with members after
        // it returns.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

int32_t AudioEffectX::getPlugCategory()
{
    // Follows the synth flag in the record, so a subclass that sets effFlagsIsSynth is reported as
    // a synth without an override.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    // Clearing both pointers means a caller that ignores the false answer finds null and not a
    // stale address.
    if (input != nullptr) *input = nullptr;
    if (output != nullptr) *output = nullptr;
    return false;
}

void AudioEffectX::wantEvents(int32_t filter)
{
    // The filter travels in the value argument; index stays 0. getTimeInfo passes its filter the
    // same way.
    callHost(audioMasterWantMidi, 0, filter);
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The host's answer is itself an address. The record is not the plug-in's to free, and the
    // result is null when the host answers 0 or there is no host.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

int32_t AudioEffectX::tempoAt(int32_t pos)
{
    return static_cast<int32_t>(callHost(audioMasterTempoAt, 0, pos));
}

int32_t AudioEffectX::getNumAutomatableParameters()
{
    return static_cast<int32_t>(callHost(audioMasterGetNumAutomatableParameters));
}

int32_t AudioEffectX::getParameterQuantization()
{
    return static_cast<int32_t>(callHost(audioMasterGetParameterQuantization));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as success here, whereas the other yes-or-no requests
    // accept any nonzero answer.
    return events != nullptr && callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::needIdle()
{
    return callHost(audioMasterNeedIdle) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    // Width goes in index and height in value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

double AudioEffectX::updateSampleRate()
{
    const intptr_t rate = callHost(audioMasterGetSampleRate);
    // An answer of 0 or less keeps the rate already stored, so without a host the method returns
    // the last known one, 44100 at first. The answer is an integer, so a fractional rate cannot
    // come through this call.
    if (rate > 0) sampleRate = static_cast<float>(rate);
    return sampleRate;
}

int32_t AudioEffectX::updateBlockSize()
{
    const intptr_t size = callHost(audioMasterGetBlockSize);
    // The same rule as for the sample rate, with an upper bound so that the cast cannot change the
    // number.
    if (size > 0 && size <= INT32_MAX) blockSize = static_cast<int32_t>(size);
    return blockSize;
}

int32_t AudioEffectX::getInputLatency()
{
    return static_cast<int32_t>(callHost(audioMasterGetInputLatency));
}

int32_t AudioEffectX::getOutputLatency()
{
    return static_cast<int32_t>(callHost(audioMasterGetOutputLatency));
}

int32_t AudioEffectX::getCurrentProcessLevel()
{
    return static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
}

int32_t AudioEffectX::getAutomationState()
{
    return static_cast<int32_t>(callHost(audioMasterGetAutomationState));
}

bool AudioEffectX::getHostVendorString(char* text)
{
    if (text == nullptr) return false;
    // Emptied before the call, so a host that ignores the request leaves an empty text and not
    // whatever the buffer held.
    text[0] = '\0';
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    if (text == nullptr) return false;
    text[0] = '\0';
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

int32_t AudioEffectX::getHostVendorVersion()
{
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion));
}

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

int32_t AudioEffectX::canHostDo(char* text)
{
    if (text == nullptr) return 0;
    return static_cast<int32_t>(callHost(audioMasterCanDo, 0, 0, text));
}

int32_t AudioEffectX::getHostLanguage()
{
    return static_cast<int32_t>(callHost(audioMasterGetLanguage));
}

void* AudioEffectX::getDirectory()
{
    return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::beginEdit(int32_t index)
{
    // Brackets one user gesture together with endEdit: begin, any number of setParameterAutomated
    // calls, then end with the same index.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::allocateArrangement(VstSpeakerArrangement** arrangement, int32_t channels)
{
    if (arrangement == nullptr) return false;
    // The old record is released before the count is checked, so a refused count leaves
    // *arrangement null. On entry it must therefore be null or come from an earlier call, never
    // uninitialised.
    deallocateArrangement(arrangement);
    if (channels < 0 || channels > kMaxArrangementChannels) return false;
    const size_t bytes = ArrangementBytes(channels);
    auto* raw = static_cast<unsigned char*>(::operator new(bytes));
    std::memset(raw, 0, bytes);
    auto* a = reinterpret_cast<VstSpeakerArrangement*>(raw);
    a->numChannels = channels;
    a->type = SpeakerArrangementTypeForChannels(channels);
    // The array is reached from the raw block because it can run past the eight speakers the type
    // declares.
    auto* speakers = reinterpret_cast<VstSpeakerProperties*>(raw + offsetof(VstSpeakerArrangement, speakers));
    // Covers every slot allocated, including those between channels and 8, so no speaker is left
    // with the zero that memset wrote as its type.
    for (int32_t i = 0; i < std::max(channels, 8); ++i) speakers[i].type = kSpeakerUndefined;
    *arrangement = a;
    return true;
}

bool AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement)
{
    if (arrangement == nullptr) return false;
    // Pairs with the ::operator new in allocateArrangement. The pointer is reset afterwards, so a
    // repeated call finds null and has nothing to release.
    if (*arrangement != nullptr) {
        ::operator delete(static_cast<void*>(*arrangement));
        *arrangement = nullptr;
    }
    return true;
}

bool AudioEffectX::copySpeaker(VstSpeakerProperties* to, VstSpeakerProperties* from)
{
    if (to == nullptr || from == nullptr) return false;
    std::memcpy(to, from, sizeof(VstSpeakerProperties));
    // The source name may fill its whole array without a terminator, so the last byte is forced to
    // zero.
    to->name[sizeof to->name - 1] = '\0';
    return true;
}

bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from)
{
    if (to == nullptr || from == nullptr) return false;
    // Clamping brings the count into the range allocateArrangement accepts: -3 becomes 0 and 5000
    // becomes 1024. Since *to is released before the speakers are read, from must be a different
    // record.
    const int32_t channels = std::clamp(from->numChannels, 0, kMaxArrangementChannels);
    if (!allocateArrangement(to, channels)) return false;
    (*to)->type = from->type;
    // A foreign record is only known to hold its eight declared speakers;
    // speakers past them stay undefined.
    auto* speakers = (*to)->speakers;
    // With 10 channels, speakers 0 to 7 are copied while 8 and 9 keep the undefined type set at
    // allocation.
    for (int32_t i = 0; i < std::min(channels, 8); ++i) copySpeaker(&speakers[i], &from->speakers[i]);
    return true;
}
