/*
 * Loads a plug-in library, runs its entry point and wraps the returned AEffect so that exceptions
 * thrown by plug-in code are caught at the call. Load stores this in the record's resvd1, and
 * HostEntry reads it back to route the plug-in's calls to the right host; t_loading stands in
 * while the entry runs. effect_ is the shared state: non-null means loaded, and the calling
 * methods do nothing or answer an empty value without it. Unload sends effClose before the library
 * is closed, since the dispatcher's code lives there.
 */
#include "platform/vst2/VstPluginLibrary.h"

#include <cstdio>
#include <cstring>

#include "platform/vst2/Opcodes.h"

namespace {

using EntryProc = AEffect* (*)(audioMasterCallback);

// The library whose entry runs on this thread: calls the plug-in makes
// from inside its entry carry no usable record yet.
thread_local VstPluginLibrary* t_loading = nullptr;

// Upper bounds for what a plug-in reports: channels per direction, parameters or programs, and
// chunk bytes (1 << 30, or 1 GiB). Larger values are refused before anything is sized by them.
constexpr int32_t kMaxChannels = 256;
constexpr int32_t kMaxCount = 1 << 20;
constexpr intptr_t kMaxChunkBytes = intptr_t{1} << 30;
constexpr size_t kTextBuffer = 512;

std::string Hex32(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

}  // namespace

VstPluginLibrary::~VstPluginLibrary()
{
    Unload();
}

// Ends a failed load without effClose. The text comes by value, so it is complete before
// CloseLibrary clears entryName_, which some messages quote.
VstLoadStatus VstPluginLibrary::Fail(VstLoadStatus status, std::string text)
{
    error_ = std::move(text);
    effect_ = nullptr;
    CloseLibrary();
    return status;
}

VstLoadStatus VstPluginLibrary::Load(const std::string& path, VstHostCallback& host)
{
    // An earlier plug-in is closed first, even if the new load then fails.
    Unload();
    error_.clear();
    loaderError_.clear();
    // dlopen searches the system's library folders for a name without a slash, so "gain.so" is
    // opened as "./gain.so".
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    if (!library_.Open(file)) {
        // Kept before Fail closes library_, so the loader's text does not depend on what Close
        // leaves behind.
        loaderError_ = library_.Error();
        return Fail(VstLoadStatus::CannotOpen, "cannot load the library " + path + ": " + loaderError_);
    }
    auto entry = library_.Find<EntryProc>("VSTPluginMain");
    entryName_ = "VSTPluginMain";
    if (entry == nullptr) {
        entry = library_.Find<EntryProc>("main");
        entryName_ = "main";
    }
    if (entry == nullptr) {
        return Fail(VstLoadStatus::NoEntry,
                    path + " has no VST 2 entry point (neither VSTPluginMain nor main is exported)");
    }
    // Set before the entry runs, because the plug-in may already call the host from inside it and
    // HostEntry needs host_.
    host_ = &host;
    path_ = path;
    AEffect* effect = nullptr;
    // Saved and restored so that a load nested inside another plug-in's entry on this thread gives
    // the outer one its routing back.
    VstPluginLibrary* outer = t_loading;
    t_loading = this;
    try {
        effect = entry(&VstPluginLibrary::HostEntry);
    } catch (...) {
        effect = nullptr;
    }
    t_loading = outer;
    if (effect == nullptr) {
        return Fail(VstLoadStatus::NoEffect, "the entry point " + entryName_ + " of " + path + " returned no plug-in");
    }
    if (static_cast<uint32_t>(effect->magic) != static_cast<uint32_t>(kEffectMagic)) {
        // A record of unknown kind: it is dropped without effClose.
        return Fail(VstLoadStatus::BadMagic, path + " is not a VST 2 plug-in: its record starts with " +
                                                 Hex32(static_cast<uint32_t>(effect->magic)) + ", not 'VstP'");
    }
    // Written only after the magic matched, so a record of unknown kind is not modified.
    effect->resvd1 = reinterpret_cast<intptr_t>(this);
    // Set before the counts are checked, so that Unload can send effClose to a rejected record.
    effect_ = effect;
    const bool plausible =
        effect->dispatcher != nullptr && effect->numInputs >= 0 && effect->numInputs <= kMaxChannels &&
        effect->numOutputs >= 0 && effect->numOutputs <= kMaxChannels && effect->numParams >= 0 &&
        effect->numParams <= kMaxCount && effect->numPrograms >= 0 && effect->numPrograms <= kMaxCount;
    if (!plausible) {
        Unload();
        error_ = path + " gave a plug-in record with implausible counts or no dispatcher";
        return VstLoadStatus::BadRecord;
    }
    return VstLoadStatus::Loaded;
}

void VstPluginLibrary::Unload() noexcept
{
    if (effect_ != nullptr) {
        AEffect* e = effect_;
        // Cleared before effClose, so Dispatch calls made during the close answer 0. host_ stays
        // set until CloseLibrary, so the closing plug-in can still reach its host.
        effect_ = nullptr;
        if (e->dispatcher != nullptr) {
            try {
                e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
            } catch (...) {}
        }
    }
    CloseLibrary();
}

void VstPluginLibrary::CloseLibrary() noexcept
{
    library_.Close();
    host_ = nullptr;
    path_.clear();
    entryName_.clear();
}

intptr_t VstPluginLibrary::HostEntry(AEffect* effect, int32_t opcode, intptr_t index, intptr_t value, void* ptr,
                                     float opt) noexcept
{
    VstPluginLibrary* self = nullptr;
    // The record's own pointer wins over t_loading; inside the entry resvd1 is normally still 0,
    // and the thread's loading library is used.
    if (effect != nullptr && effect->resvd1 != 0) self = reinterpret_cast<VstPluginLibrary*>(effect->resvd1);
    if (self == nullptr) self = t_loading;
    // With no host to ask, the version query still gets 2400 (VST 2.4), since a plug-in may give
    // up when the answer is 0.
    if (self == nullptr || self->host_ == nullptr) return opcode == audioMasterVersion ? 2400 : 0;
    return self->host_->OnPluginCall(effect, opcode, static_cast<int32_t>(index), value, ptr, opt);
}

intptr_t VstPluginLibrary::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const noexcept
{
    // Only effect_ needs testing: Load does not keep a record whose dispatcher is null.
    if (effect_ == nullptr) return 0;
    try {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

std::string VstPluginLibrary::GetText(int32_t opcode, int32_t index, intptr_t value) const
{
    char buf[kTextBuffer] = {};
    Dispatch(opcode, index, value, buf);
    // Ends the text even if the plug-in filled all 512 bytes without a zero.
    buf[kTextBuffer - 1] = '\0';
    return std::string(buf);
}

std::vector<uint8_t> VstPluginLibrary::GetChunk(bool preset) const
{
    void* data = nullptr;
    const intptr_t size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    // The memory at data is the plug-in's, so it is copied and not freed here. A null pointer, a
    // size of 0 or less, or one above the limit gives an empty vector.
    if (data == nullptr || size <= 0 || size > kMaxChunkBytes) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t VstPluginLibrary::SetChunk(const std::vector<uint8_t>& bytes, bool preset) const
{
    std::vector<uint8_t> copy = bytes;  // the plug-in may write into it
    // data() of an empty vector may be null; one spare byte gives the plug-in a real pointer while
    // the size passed stays 0.
    if (copy.empty()) copy.push_back(0);
    return Dispatch(effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(bytes.size()), copy.data());
}

float VstPluginLibrary::GetParameter(int32_t index) const noexcept
{
    // Valid indexes run from 0 to numParams - 1; others answer 0 without reaching the plug-in.
    if (effect_ == nullptr || effect_->getParameter == nullptr || index < 0 || index >= effect_->numParams) return 0.0f;
    try {
        return effect_->getParameter(effect_, index);
    } catch (...) {
        return 0.0f;
    }
}

void VstPluginLibrary::SetParameter(int32_t index, float value) const noexcept
{
    if (effect_ == nullptr || effect_->setParameter == nullptr || index < 0 || index >= effect_->numParams) return;
    try {
        effect_->setParameter(effect_, index, value);
    } catch (...) {}
}

void VstPluginLibrary::ProcessEvents(VstEvents* events) const noexcept
{
    if (events != nullptr && events->numEvents > 0) Dispatch(effProcessEvents, 0, 0, events);
}

void VstPluginLibrary::Process(float** inputs, float** outputs, int32_t frames) const noexcept
{
    // Also keeps a negative count from turning into a huge size in the memset below. The outputs
    // are left untouched on this path.
    if (effect_ == nullptr || frames <= 0) return;
    try {
        if ((effect_->flags & effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr) {
            effect_->processReplacing(effect_, inputs, outputs, frames);
            return;
        }
        // The accumulating call adds to what the outputs hold, so they start from silence; if
        // process is null too, silence is the result.
        for (int32_t c = 0; c < effect_->numOutputs; ++c)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
        if (effect_->process != nullptr) effect_->process(effect_, inputs, outputs, frames);
    } catch (...) {}
}
