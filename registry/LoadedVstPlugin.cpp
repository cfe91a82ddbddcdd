/*
 * Wraps one VST 2 plug-in library: it loads it, sends it requests and answers the calls it makes
 * to its host. Load runs the library's entry under a process-wide lock and then Open; from then on
 * effect_ is set and most requests pass through Dispatch. Calls from the plug-in enter at
 * OnPluginCall, and HostCall answers them itself or hands them to owner_, which may be null. An
 * open editor or a request for idle time starts the owner's idle calls, and Idle serves both.
 * Unload takes all this down again.
 */
#include "registry/LoadedVstPlugin.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstFileSelect.h"
#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"
#include "registry/PluginText.h"

namespace {

// One hosted plug-in's entry runs at a time per process, so that the calls
// it makes from inside reach the wrapper being created. Made on first use,
// before any plug-in is loaded.
std::mutex& VstLoadingLock()
{
    // A function-local static is initialised once even when several threads arrive together.
    static std::mutex lock;
    return lock;
}

// The plug-in writes its texts here; far more than any limit of the
// interface, since plug-ins overrun them.
constexpr size_t kAnswerBuffer = 512;
constexpr size_t kEffectNameBytes = 98;     // a 99-byte buffer
constexpr size_t kProgramNameBytes = 99;    // a 100-byte buffer
constexpr size_t kParameterTextBytes = 39;  // a 40-byte buffer
constexpr size_t kParameterNameChars = 20;
constexpr size_t kNarrowArgumentBytes = 50;  // names and can-do texts, terminator included
constexpr int32_t kNamedParameterCount = 1000;
constexpr int32_t kMidiSenderId = VstFourCC('R', 'N', 'B', 'W');
constexpr intptr_t kTempoAnswer = 1200000;  // 120 beats per minute x 10000
constexpr int32_t kMaxFileTypes = 64;

CString Widen(std::string_view narrow)
{
    std::u16string wide;
    plugin_text::ToWide(narrow, false, wide);
    return CString(std::move(wide));
}

// The narrow form of a wide text in a buffer of `bytes` bytes (terminator
// included), cut without splitting a character.
template <size_t N>
std::array<char, N> NarrowArgument(const CString& text)
{
    std::array<char, N> buffer{};
    plugin_text::CopyNarrow(text.view(), buffer.data(), buffer.size());
    return buffer;
}

CString FileTitle(const CString& path)
{
    const std::u16string_view name = vn::win::StoredFileName(path.view());
    // Only the last dot counts, so synth.v2.dll gives synth.v2. A name whose sole dot comes first,
    // such as .dll, is kept whole instead of becoming empty.
    const size_t dot = name.rfind(u'.');
    return CString(dot == std::u16string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// A text of the plug-in read up to its terminator, at most max bytes.
std::string_view Bounded(const char* text, size_t max)
{
    // The result points into the given text, so the buffer has to outlive it; null gives an empty
    // view.
    return text ? plugin_text::ReadNarrow(text, max) : std::string_view();
}

}  // namespace

LoadedVstPlugin::~LoadedVstPlugin()
{
    // Must come first: unloading still talks to the plug-in and the owner, and needs the members
    // intact.
    Unload();
    program_names_.clear();
    path_.Empty();
}

void LoadedVstPlugin::ShowLoadFailure(const CString& text) const
{
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK);
}

// Answers 0 on success and 1 after the user has been shown the reason. The previous plug-in is
// unloaded first, so a failed load leaves the wrapper empty.
int LoadedVstPlugin::Load(const CString& fileName)
{
    Unload();
    path_.Empty();
    // Filled before the entry runs, because the plug-in may already ask for its folder from inside
    // it.
    directory_.fill('\0');
    plugin_text::CopyNarrow(vn::win::StoredFolder(fileName.view()), directory_.data(), directory_.size());

    VstLoadStatus status;
    {
        // The lock covers only the entry; it is released before Open and before any message box,
        // so a waiting user does not hold up other loads.
        std::lock_guard<std::mutex> lock(VstLoadingLock());
        // The library's own lookup: VSTPluginMain, then main. Calls the
        // plug-in makes from inside its entry reach this wrapper.
        status = library_.Load(vn::win::ToOsPath(fileName.view()).string(), *this);
    }

    CString text;
    switch (status) {
    case VstLoadStatus::Loaded:
        // Set before Open, which returns at once while effect_ is null.
        effect_ = library_.Effect();
        path_ = fileName;
        try {
            Open();
        } catch (...) {
            // A plug-in whose effOpen throws is not kept.
            Unload();
            // Uses fileName, since Unload has just emptied path_.
            text.Format(u"Can't open VST Plugin. (Plugin Entrypoint call failed). (%s).", fileName);
            ShowLoadFailure(text);
            return 1;
        }
        return 0;
    case VstLoadStatus::CannotOpen:
        text.Format(u"Can't load VST Plugin(%s). (%s).", Widen(library_.LoaderErrorText()), fileName);
        break;
    case VstLoadStatus::NoEntry:
        text.Format(u"Can't open VST Plugin. (Plugin Entrypoint call failed). (%s).", fileName);
        break;
    case VstLoadStatus::NoEffect:
    // The three statuses mean the library was opened but gave no usable effect, and they share one
    // message.
    case VstLoadStatus::BadMagic:
    case VstLoadStatus::BadRecord:
        text.Format(u"Can't open VST Plugin. (not a vst plugin). (%s).", fileName);
        break;
    }
    effect_ = nullptr;
    ShowLoadFailure(text);
    return 1;
}

void LoadedVstPlugin::Open()
{
    if (!effect_) return;
    // effOpen is the one call whose failure stops the load: the caller
    // catches what it throws.
    effect_->dispatcher(effect_, effOpen, 0, 0, nullptr, 0.0f);
    // Reading the names can switch programs, so the current one is noted first and restored after.
    // With 16 programs and 3 current, a plug-in without indexed names is left on 15 by the loop
    // and then set back to 3.
    const int32_t current = GetProgram();
    ReadProgramNames();
    SetProgram(current);
}

int LoadedVstPlugin::Unload()
{
    if (effect_) {
        // Stops the idle calls even if the plug-in asked for them, unlike CloseEditor, because
        // nothing will be left to serve.
        if (owner_) owner_->StopIdleCalls();
        // Its window goes before the plug-in does.
        if (editor_open_) CloseEditor();
    }
    // Cleared before the library goes, so that a request made during closing ends in Dispatch's
    // null check.
    effect_ = nullptr;
    library_.Unload();  // effClose, then the library is freed
    // Reset only now, as the plug-in can still ask for idle time while it closes.
    needs_idle_.store(false, std::memory_order_relaxed);
    editor_open_ = false;
    path_.Empty();
    return 0;
}

intptr_t LoadedVstPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const noexcept
{
    // Callers read 0 as no answer: GetProgram gives 0, CanDo gives false, and a text comes back
    // empty because its buffer was zeroed.
    if (!effect_) return 0;
    return library_.Dispatch(opcode, index, value, ptr, opt);
}

std::string LoadedVstPlugin::NarrowAnswer(int32_t opcode, int32_t index, size_t maxBytes) const
{
    char buffer[kAnswerBuffer] = {};
    Dispatch(opcode, index, 0, buffer);
    // Ends the text even if the plug-in filled the whole buffer. A limit of 39 then returns at
    // most 39 bytes, however long the answer was.
    buffer[kAnswerBuffer - 1] = '\0';
    return std::string(Bounded(buffer, std::min(maxBytes, kAnswerBuffer - 1)));
}

void LoadedVstPlugin::SetSampleRate(float rate)
{
    // The rate travels in the float argument, while the block size below goes in the integer
    // value.
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void LoadedVstPlugin::SetBlockSize(int32_t frames)
{
    Dispatch(effSetBlockSize, 0, frames);
}

intptr_t LoadedVstPlugin::Suspend()
{
    // Suspend and Resume are one opcode, told apart by the value: 0 switches processing off and 1
    // switches it on.
    return Dispatch(effMainsChanged, 0, 0);
}

intptr_t LoadedVstPlugin::Resume()
{
    return Dispatch(effMainsChanged, 0, 1);
}

void LoadedVstPlugin::SetProgram(int32_t program)
{
    Dispatch(effSetProgram, 0, program);
}

int32_t LoadedVstPlugin::GetProgram()
{
    return static_cast<int32_t>(Dispatch(effGetProgram));
}

CString LoadedVstPlugin::GetProgramName()
{
    return Widen(NarrowAnswer(effGetProgramName, 0, kProgramNameBytes));
}

void LoadedVstPlugin::SetProgramName(const CString& name)
{
    if (!effect_) return;
    if (!program_names_.empty()) {
        // The cached list changes along with the plug-in, so that GetProgramNameFromList gives the
        // new name. A current program outside the list throws before either is changed.
        const int32_t current = GetProgram();
        if (current < 0 || current >= static_cast<int32_t>(program_names_.size()))
            throw std::invalid_argument("program number outside the plug-in's name list");
        program_names_[static_cast<size_t>(current)] = name;
    }
    // The plug-in receives at most 49 bytes and a terminator; the cached list keeps the full text.
    auto narrow = NarrowArgument<kNarrowArgumentBytes>(name);
    Dispatch(effSetProgramName, 0, 0, narrow.data());
}

CString LoadedVstPlugin::GetProgramNameFromList(int index) const
{
    // Without a list any index gives an empty text; with one, an index outside it throws.
    if (program_names_.empty()) return CString();
    if (index < 0 || index >= static_cast<int>(program_names_.size()))
        throw std::invalid_argument("program number outside the plug-in's name list");
    return program_names_[static_cast<size_t>(index)];
}

void LoadedVstPlugin::ReadProgramNames()
{
    if (!effect_) return;
    const int32_t count = GetNumPrograms();
    // Names can be asked for by index only from interface version 2 on.
    const bool indexed = GetVstVersion() > 1;
    // A negative count is treated as none: the list becomes empty and the loop does not run.
    program_names_.resize(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        char buffer[kAnswerBuffer] = {};
        bool named = false;
        // The -1 asks by plain program index, without a category; only an answer of 1 means the
        // name was filled in.
        if (indexed) named = Dispatch(effGetProgramNameIndexed, i, -1, buffer) == 1;
        if (!named) {
            // The older request names just the current program, so each program has to be selected
            // in turn. Open undoes this switching.
            Dispatch(effSetProgram, 0, i);
            // A refused indexed request may have left text behind, which must not be taken for the
            // name.
            std::memset(buffer, 0, sizeof buffer);
            Dispatch(effGetProgramName, 0, 0, buffer);
        }
        buffer[kAnswerBuffer - 1] = '\0';
        program_names_[static_cast<size_t>(i)] = Widen(Bounded(buffer, kProgramNameBytes));
    }
}

CString LoadedVstPlugin::GetParameterName(int32_t index)
{
    const std::string answer = NarrowAnswer(effGetParamName, index, kParameterTextBytes);
    // Takes ASCII characters up to the first other byte, at most 20. Filter Cutoff Frequency has
    // 23 and becomes Filter Cutoff Freque. The cut cannot split a character, since every byte kept
    // is one.
    size_t n = 0;
    while (n < answer.size() && n < kParameterNameChars && (static_cast<unsigned char>(answer[n]) & 0x80) == 0) ++n;
    return Widen(std::string_view(answer).substr(0, n));
}

CString LoadedVstPlugin::GetParameterDisplay(int32_t index)
{
    return Widen(NarrowAnswer(effGetParamDisplay, index, kParameterTextBytes));
}

bool LoadedVstPlugin::CanBeAutomated(int32_t index)
{
    // Any answer other than 1 counts as no.
    return Dispatch(effCanBeAutomated, index) == 1;
}

int32_t LoadedVstPlugin::GetChunk(void** data, bool program)
{
    // Cleared first, so that a plug-in that leaves the pointer alone is recognised below. On
    // success the pointer refers to the plug-in's own memory; the caller must not free it.
    if (data) *data = nullptr;
    if (!effect_ || !data) return 0;
    // The index selects the scope: 1 is the current program, 0 the whole bank.
    const intptr_t size = Dispatch(effGetChunk, program ? 1 : 0, 0, data);
    // Pointer and size must both be usable. A size above INT32_MAX would not survive the cast to
    // the return type, so it counts as no data.
    if (*data == nullptr || size <= 0 || size > INT32_MAX) {
        *data = nullptr;
        return 0;
    }
    return static_cast<int32_t>(size);
}

intptr_t LoadedVstPlugin::SetChunk(const void* data, int32_t size, bool program)
{
    // Null data is accepted only together with size 0.
    if (!effect_ || size < 0 || (size > 0 && !data)) return 0;
    // The plug-in may write into what it is given: it gets a copy.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // Gives the plug-in a valid address even for an empty chunk; the size passed on is still 0.
    if (copy.empty()) copy.push_back(0);
    return Dispatch(effSetChunk, program ? 1 : 0, size, copy.data());
}

int32_t LoadedVstPlugin::GetVstVersion()
{
    return static_cast<int32_t>(Dispatch(effGetVstVersion));
}

bool LoadedVstPlugin::CanDo(const CString& text)
{
    if (!effect_) return false;
    // One plug-in, known by its unique id, counts as a MIDI sender without being asked.
    if (text == u"sendVstMidiEvent" && GetUniqueId() == kMidiSenderId) return true;
    auto narrow = NarrowArgument<kNarrowArgumentBytes>(text);
    // The interface answers 1 for yes, 0 for unknown and -1 for no; the last two both become
    // false.
    return Dispatch(effCanDo, 0, 0, narrow.data()) == 1;
}

CString LoadedVstPlugin::GetEffectName()
{
    if (!effect_) return CString();
    CString name;
    if (GetVstVersion() > 1) name = Widen(NarrowAnswer(effGetEffectName, 0, kEffectNameBytes));
    // Older plug-ins, and those that answer with nothing, are named after their file without its
    // extension.
    if (name.IsEmpty()) name = FileTitle(path_);
    return name;
}

int32_t LoadedVstPlugin::GetNumParams()
{
    if (!effect_) return 0;
    // Two plug-ins are recognised by name and get a fixed count, 1000 or 0, in place of the one in
    // their effect record. The name may be the file title, so renaming the file of a plug-in that
    // reports no name changes the match.
    const CString name = GetEffectName();
    if (name == u"GakStoar Delta") return kNamedParameterCount;
    if (name == u"SampleTank") return 0;
    return effect_->numParams;
}

bool LoadedVstPlugin::CopyProgram(int32_t destination)
{
    return Dispatch(effCopyProgram, destination) != 0;
}

float LoadedVstPlugin::GetParameter(int32_t index) const noexcept
{
    if (!effect_ || !effect_->getParameter || index < 0) return 0.0f;
    // Calls the effect's function pointer directly instead of going through Dispatch. The method
    // is noexcept, so an exception that got past this handler would end the process.
    try {
        return effect_->getParameter(effect_, index);
    } catch (...) {
        return 0.0f;
    }
}

void LoadedVstPlugin::SetParameter(int32_t index, float value) const noexcept
{
    if (!effect_ || !effect_->setParameter || index < 0) return;
    try {
        effect_->setParameter(effect_, index, value);
    } catch (...) {}
}

void LoadedVstPlugin::OpenEditor(void* window)
{
    if (!effect_) return;
    Dispatch(effEditOpen, 0, 0, window);
    if (owner_) owner_->StartIdleCalls();
    // Set after the open request has returned, so Idle sends no editor idle call before that.
    editor_open_ = true;
}

void LoadedVstPlugin::CloseEditor()
{
    if (!effect_) return;
    // Cleared before the close request, so an idle call arriving meanwhile no longer addresses the
    // editor.
    editor_open_ = false;
    // The idle calls go on when the plug-in asked for them itself, as Idle still has to serve that
    // request.
    if (owner_ && !NeedsIdle()) owner_->StopIdleCalls();
    Dispatch(effEditClose);
}

LoadedVstPlugin::Rect LoadedVstPlugin::GetEditorRect()
{
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    // A plug-in that supplies no rectangle gets a small 20 by 20 one. Otherwise the values are
    // copied, since the record is the plug-in's.
    if (!rect) return {0, 0, 20, 20};
    return {rect->left, rect->top, rect->right, rect->bottom};
}

void LoadedVstPlugin::EditorTop()
{
    Dispatch(effEditTop);
}

void LoadedVstPlugin::EditorSleep()
{
    Dispatch(effEditSleep);
}

bool LoadedVstPlugin::Idle()
{
    if (editor_open_) Dispatch(effEditIdle);
    // A plug-in answers 1 for as long as it wants more idle time; any other answer withdraws its
    // request until it asks again.
    if (NeedsIdle() && Dispatch(effIdle) != 1) needs_idle_.store(false, std::memory_order_relaxed);
    return true;
}

intptr_t LoadedVstPlugin::OnPluginCall(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                       float opt) noexcept
{
    try {
        return HostCall(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;  // nothing of ours reaches the plug-in's stack
    }
}

intptr_t LoadedVstPlugin::HostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // This first group needs no owner, so the plug-in gets these answers even while owner_ is
    // null.
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterWantMidi:
    case audioMasterGetParameterQuantization:
    case audioMasterGetVendorVersion:
    case audioMasterGetLanguage:
        return 1;
    case audioMasterTempoAt:
        return kTempoAnswer;
    case audioMasterGetVendorString:
        // Eight bytes are the seven letters and the terminator; a name of another length needs
        // another count.
        if (ptr) std::memcpy(ptr, "Quorvel", 8);
        return 0;
    case audioMasterGetProductString:
        if (ptr) std::memcpy(ptr, "Varnola", 8);
        return 0;
    case audioMasterGetDirectory:
        // The library's folder, per wrapper, fixed while it is loaded.
        return reinterpret_cast<intptr_t>(directory_.data());
    case audioMasterNeedIdle:
        // Relaxed order is enough, because the flag stands alone and no other data is published
        // with it.
        needs_idle_.store(true, std::memory_order_relaxed);
        if (owner_) owner_->StartIdleCalls();
        return 0;
    default:
        break;
    }
    // Everything below is forwarded, so without an owner the answer is 0.
    if (!owner_) return 0;
    switch (opcode) {
    case audioMasterAutomate:
        owner_->Automate(index, opt);
        return 0;
    case audioMasterIdle:
        owner_->StartIdleCalls();
        return 0;
    case audioMasterGetTime:
        // The plug-in gets the owner's pointer itself, not a copy of the time record.
        return reinterpret_cast<intptr_t>(owner_->GetTime(static_cast<int32_t>(value)));
    case audioMasterProcessEvents:
        if (ptr) owner_->ProcessEvents(static_cast<VstEvents*>(ptr));
        return 0;
    case audioMasterSetTime:
        if (ptr) owner_->SetTime(static_cast<VstTimeInfo*>(ptr));
        return 1;
    case audioMasterGetSampleRate:
        return owner_->GetSampleRate();
    case audioMasterGetBlockSize:
        return owner_->GetBlockSize();
    case audioMasterUpdateDisplay:
        owner_->UpdateDisplay();
        return 0;
    case audioMasterOpenFileSelector:
        return OpenFileSelector(ptr);
    default:
        return 0;
    }
}

intptr_t LoadedVstPlugin::OpenFileSelector(void* ptr)
{
    if (!ptr) return 0;
    auto* select = static_cast<VstFileSelect*>(ptr);
    CString extension;
    // Only the first file type is used, and a count outside 1 to 64 is ignored, which leaves the
    // extension empty.
    if (select->nbFileTypes > 0 && select->nbFileTypes <= kMaxFileTypes && select->fileTypes)
        extension = Widen(Bounded(select->fileTypes[0].dosType, sizeof select->fileTypes[0].dosType));
    CString fileName;
    if (select->initialPath) fileName = Widen(Bounded(select->initialPath, plugin_text::kMaxLibraryText));
    // HostCall has already checked owner_. fileName goes in as the suggested path and comes back
    // as the choice.
    const int answer = owner_->FileSelector(1, extension, fileName);
    // The choice goes only into the plug-in's own return buffer, within the
    // size it gives; without one nothing is written.
    if (answer != vn::win::IDOK || !select->returnPath || select->sizeReturnPath <= 0) return 0;
    plugin_text::CopyNarrow(fileName.view(), select->returnPath, static_cast<size_t>(select->sizeReturnPath));
    // Tells the plug-in that exactly one path was returned.
    select->nbReturnPath = 1;
    return 1;
}
