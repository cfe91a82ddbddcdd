/*
 * Hosts one VST plug-in as a document module: finds its file, loads it, mirrors its parameters and
 * answers its calls to the host. FindAndLoad leads through LoadFromEntry to LoadPlugin, which
 * rebuilds the parameter objects and automation slots; Attach then matches the audio pins and
 * joins the idle list. CreateDspModule publishes the processing object through an atomic pointer,
 * which the host answers read on whatever thread the plug-in calls from. Automate and
 * UpdateDisplay only leave values and flags behind, and OnIdle picks them up and tells the
 * registered clients.
 */
#include "document/Ctl_VST_Plugin.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "document/DocumentApp.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/PanelRect.h"
#include "document/ParameterListFile.h"
#include "document/PathText.h"
#include "document/ProjectFileVersion.h"
#include "document/VstParameterIterator.h"
#include "document/ug_vst_plugin.h"
#include "engine/PinTypes.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"
#include "registry/IPlug.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "registry/PluginText.h"

IMPLEMENT_SERIAL(Ctl_VST_Plugin, CUG_with_patches, 1)

namespace {

constexpr int kMenuPanelEdit = 34922;
constexpr int kMenuAutomation = 34926;
// This rate and the tempo below are what the plug-in is told while no processing object can
// answer.
constexpr int32_t kDefaultSampleRate = 44100;
constexpr double kDefaultTempo = 120.0;
// Archive byte blocks are read in pieces: a length from a damaged file
// never allocates more than the file holds.
constexpr size_t kReadPiece = 1 << 16;
constexpr size_t kMaxErrorText = 1024;

// The narrow (UTF-8) text of a plug-in's name answer, as the files keep it.
std::string Narrow(const CString& text)
{
    std::string out;
    plugin_text::ToNarrow(text.view(), false, out);
    return out;
}

CString Wide(std::string_view text)
{
    std::u16string out;
    plugin_text::ToWide(text, false, out);
    return CString(std::move(out));
}

std::vector<uint8_t> ReadBytes(CArchive& ar, int32_t length)
{
    std::vector<uint8_t> bytes;
    // A length of 0 or less gives an empty block and takes nothing from the archive, so the next
    // field is read right after the length.
    if (length <= 0) return bytes;
    size_t remaining = static_cast<size_t>(length);
    while (remaining > 0) {
        const size_t piece = std::min(remaining, kReadPiece);
        const size_t at = bytes.size();
        // A length of 150000 is read as 65536, 65536 and 18928 bytes; a file that ends early
        // throws at the first short piece.
        bytes.resize(at + piece);
        if (ar.Read(bytes.data() + at, static_cast<unsigned>(piece)) != piece)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        remaining -= piece;
    }
    return bytes;
}

void WriteBytes(CArchive& ar, const void* data, int32_t length)
{
    // The length is written even when it is 0 or less, and then no bytes follow, which is the rule
    // ReadBytes keeps on the way in.
    ar << static_cast<int32_t>(length);
    if (length > 0) ar.Write(data, static_cast<unsigned>(length));
}

// A file name that no file of the project carries is said once per process.
bool FirstReportOf(const CString& fileName)
{
    static std::mutex lock;
    static std::set<std::u16string> reported;
    std::lock_guard<std::mutex> guard(lock);
    // Lower case makes Synth.dll and SYNTH.DLL one entry, in line with the caseless search in
    // FindAndLoad.
    CString key = fileName;
    key.MakeLower();
    return reported.insert(key.str()).second;
}

void ShowText(const CString& text)
{
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK);
}

void ShowOpenFailure(const std::string& systemError)
{
    CString text;
    text.Format(u"Couldn't open file: %s", CString(std::string_view(systemError).substr(0, kMaxErrorText)));
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_ICONEXCLAMATION);
}

VstTimeInfo DefaultTimeInfo()
{
    VstTimeInfo info{};
    info.sampleRate = kDefaultSampleRate;
    info.tempo = kDefaultTempo;
    return info;
}

std::filesystem::path OsPath(const CString& name)
{
    return vn::win::ToOsPath(name.view());
}

}  // namespace

Ctl_VST_Plugin::Ctl_VST_Plugin() = default;

Ctl_VST_Plugin::Ctl_VST_Plugin(Module_Info* type) : CUG_with_patches(type) {}

Ctl_VST_Plugin::~Ctl_VST_Plugin()
{
    // Idle calls stop and the plug-in is unloaded before the parameters go, so that a call it
    // makes back while closing still finds them.
    StopIdleCalls();
    plugin_.Unload();
    // A module of a read that failed was never attached (and its container
    // may be gone already).
    if (!IsDiscardingFailedRead()) RemoveFromIdleList();
    DeleteParameters();
    clients_.clear();
}

// ---- the plug-in ----

void Ctl_VST_Plugin::FindAndLoad(const CString& fileName, int32_t /*pluginId*/)
{
    // Entries are compared by file name alone, with folders removed and case ignored, and the
    // first match wins. The plug-in's identifier takes no part in the search.
    for (const CString& entry : ModuleRegistry::Instance().FileList()) {
        if (RemovePath(entry).CompareNoCase(fileName.GetString()) != 0) continue;
        LoadFromEntry(entry);
        return;
    }
    if (fileName.IsEmpty() || !FirstReportOf(fileName)) return;
    CString text;
    text.Format(u"The VST plug-in %s is not among the project's files: its module stays disabled.", fileName);
    ShowText(text);
}

void Ctl_VST_Plugin::LoadFromEntry(const CString& entry)
{
    CString relative = entry;
    // Drops the text up to the first backslash only: a\b\c.dll becomes b\c.dll, and an entry
    // without one is kept whole.
    if (const int separator = entry.Find(u'\\'); separator >= 0) relative = entry.Mid(separator + 1);
    // The registry knows where the file was written (the plug-in's data
    // folder); a name it does not know stays relative.
    const CString registered = ModuleRegistry::Instance().GetFilePath(entry);
    library_path_ = registered.IsEmpty() ? relative : registered;
    // The old plug-in goes before the new one is loaded. This also happens for an empty entry,
    // which therefore only unloads.
    StopIdleCalls();
    plugin_.Unload();
    file_name_ = RemovePath(entry);
    if (!entry.IsEmpty()) LoadPlugin(library_path_);
}

void Ctl_VST_Plugin::LoadPlugin(const CString& path)
{
    // Any automation the old plug-in queued is for parameters that go.
    automation_count_.store(0, std::memory_order_release);
    // After a failed load plugin_id_ keeps the number read from the project, and SerializeStore
    // writes that one back.
    if (plugin_.Load(path) != 0) return;
    library_path_ = path;
    plugin_id_ = plugin_.GetUniqueId();
    DeleteParameters();
    // The plug-in's own count is bounded at both ends: a negative one gives no parameters, and one
    // above kMaxHostedParameters is cut to it.
    const int32_t count = std::clamp(plugin_.GetNumParams(), 0, kMaxHostedParameters);
    parameters_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) parameters_.push_back(std::make_unique<parameter_vst>(this, i));
    // The slots must be in place before the count is released: Automate reads the count first,
    // with acquire, so an index below the new count finds its slot.
    automation_ = std::make_unique<AutomationSlot[]>(static_cast<size_t>(count));
    automation_count_.store(count, std::memory_order_release);
    // The module joins the idle list when it is attached (a module being
    // read may still be dropped with a failed read).
}

void Ctl_VST_Plugin::DeleteParameters()
{
    // A count of 0 makes Automate turn away every index before the parameter objects go, last one
    // first.
    automation_count_.store(0, std::memory_order_release);
    while (!parameters_.empty()) parameters_.pop_back();
}

parameter_vst* Ctl_VST_Plugin::HostedParameter(int32_t index) const
{
    return index >= 0 && index < HostedParameterCount() ? parameters_[static_cast<size_t>(index)].get() : nullptr;
}

// Brings the repeated audio pins of one direction to the wanted number. The pattern is the type's
// first processing pin of that direction flagged IO_VARIABLE_PIN; pins with its id are counted,
// surplus ones removed and missing ones created from the same description. With 2 such pins, a
// count of 4 adds two and a count of 1 removes the second.
void Ctl_VST_Plugin::AdjustAudioPins(int direction, int count)
{
    Module_Info* type = LookupModuleInfo(u"VST Plugin");
    if (!type) return;
    InterfaceObject* description = nullptr;
    for (const auto& [key, pin] : type->DspPins()) {
        if (pin->Direction() == direction && (pin->Flags() & IO_VARIABLE_PIN)) {
            description = pin.get();
            break;
        }
    }
    if (!description) return;
    const int id = description->PinId();
    int kept = 0;
    for (bool removed = true; removed;) {
        removed = false;
        kept = 0;
        for (IPlug* pin : pins_) {
            if (pin->GetPlugId() != id) continue;
            // RemovePlug changes the list being walked, so the walk is left at once and the count
            // starts afresh. The outer loop ends with the first pass that removes nothing.
            if (kept == count) {
                RemovePlug(pin);
                removed = true;
                break;
            }
            ++kept;
        }
    }
    for (; kept < count; ++kept) AddPlug(CreatePlug(description));
}

void Ctl_VST_Plugin::Attach(bool loaded)
{
    CUG_with_patches::Attach(loaded);
    if (plugin_.IsLoaded()) {
        // The pin counts follow the plug-in as it is loaded now, which may differ from the one the
        // project was stored with.
        AdjustAudioPins(DR_IN, plugin_.GetNumInputs());
        AdjustAudioPins(DR_OUT, plugin_.GetNumOutputs());
        AddToIdleList();
    }
    // The output is hidden, not removed, when the plug-in does not claim to send MIDI events; a
    // module without such a pin is passed over.
    if (IPlug* out = FindPlugByName(CString(u"MIDI Out"))) out->SetHidden(!plugin_.CanDo(CString(u"sendVstMidiEvent")));
}

bool Ctl_VST_Plugin::IsDisabled()
{
    // A module without a plug-in counts as disabled whatever its own flag says.
    return !plugin_.IsLoaded() || CUG_with_patches::IsDisabled();
}

ug_base* Ctl_VST_Plugin::CreateDspModule()
{
    ug_base* module = CUG_with_patches::CreateDspModule();
    if (auto* vst = dynamic_cast<ug_vst_plugin*>(module)) {
        // The processing object gets plain pointers; the parameters stay owned by this module, so
        // they must outlive its use of them.
        std::vector<parameter_vst*> parameters;
        parameters.reserve(parameters_.size());
        for (const auto& p : parameters_) parameters.push_back(p.get());
        vst->SetPlugin(&plugin_, parameters);
        // Published only after SetPlugin, because a host answer may load this pointer on another
        // thread at once and must find the object set up.
        processing_.store(vst, std::memory_order_release);
    }
    return module;
}

void Ctl_VST_Plugin::ForgetDspModule()
{
    // From here on the host answers find no processing object and fall back on their defaults.
    processing_.store(nullptr, std::memory_order_release);
    CUG_with_patches::ForgetDspModule();
}

bool Ctl_VST_Plugin::OnIdle()
{
    // Done even without a plug-in, since a flag may still be set from before it went.
    TakeQueuedWork();
    if (!plugin_.IsLoaded()) return false;
    if (WantsIdleCalls()) plugin_.Idle();
    return true;
}

void Ctl_VST_Plugin::Refresh()
{
    for (const auto& p : parameters_)
        if (p->TakeChanged()) p->Refresh();
}

void Ctl_VST_Plugin::TakeQueuedWork()
{
    // The shared flag is cleared before the slots are scanned: a value queued during the scan sets
    // it again and is found at the next call at the latest.
    if (automation_pending_.exchange(false, std::memory_order_acquire)) {
        // The index goes into both the slots and the parameter objects, so the smaller count
        // bounds the loop.
        const int32_t count = std::min(automation_count_.load(std::memory_order_acquire), HostedParameterCount());
        for (int32_t i = 0; i < count; ++i) {
            AutomationSlot& slot = automation_[static_cast<size_t>(i)];
            // Acquire pairs with the release in Automate, so the value read next is at least as
            // new as the flag. Changes between two calls collapse into the last one: 0.2, 0.5 and
            // 0.7 are told as 0.7.
            if (!slot.pending.exchange(false, std::memory_order_acquire)) continue;
            const float value = std::bit_cast<float>(slot.value_bits.load(std::memory_order_relaxed));
            NotifyClients(i, FT_NORMALIZED, &value, sizeof value);
            const CString text = parameters_[static_cast<size_t>(i)]->GetDisplayText();
            // The size is in bytes, without a terminator: a text of 5 characters is sent as 10
            // bytes.
            NotifyClients(i, FT_VALUE, text.GetString(), text.GetLength() * static_cast<int32_t>(sizeof(char16_t)));
        }
    }
    if (display_pending_.exchange(false, std::memory_order_acquire)) {
        OnProgramsChanged();
        if (plugin_.IsLoaded()) {
            // Re-reading may select each program in turn: the one selected
            // before is selected again, and the plug-in's display updates
            // for those selections are its own echo.
            const int32_t current = plugin_.GetProgram();
            reading_names_ = true;
            plugin_.ReadProgramNames();
            plugin_.SetProgram(current);
            reading_names_ = false;
            // Sent after the names are in, because the notification carries the list's new
            // content.
            NotifyHostParameterChanged(VstHostParameter::kProgramNamesList);
        }
    }
}

// ---- archive ----

void Ctl_VST_Plugin::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        SerializeStore(ar);
    else
        SerializeLoad(ar);
}

void Ctl_VST_Plugin::ApplyProgramName(int program, const CString& name)
{
    // Naming works on the selected program, so it is selected first. It also stays selected,
    // because the values that follow in the record belong to it; SerializeLoad selects the stored
    // program at the end.
    plugin_.SetProgram(program);
    try {
        plugin_.SetProgramName(name);
    } catch (const std::invalid_argument&) {
        // The plug-in did not take the program: nothing to name.
    }
}

// Reads the fields in the order SerializeStore writes them, so a version test changed on one side
// must change on the other. Each field is read whether or not the plug-in can take it, which keeps
// the archive in step for whatever follows.
void Ctl_VST_Plugin::SerializeLoad(CArchive& ar)
{
    const int32_t version = GetProjectFileVersion();
    if (version > kCugPartVersion) CUG_with_patches::Serialize(ar);
    CString fileName;
    ar >> fileName;
    file_name_ = fileName;
    int32_t id = 0;
    if (version > kPluginIdVersion) ar >> id;
    plugin_id_ = id;
    // The plug-in is loaded in the middle of the read because the state that follows is passed
    // straight to it.
    FindAndLoad(file_name_, plugin_id_);

    int32_t chunkFlag = 0, parameterCount = 0, programCount = 0, current = 0;
    ar >> chunkFlag >> parameterCount >> programCount >> current;
    const bool loaded = plugin_.IsLoaded();
    // A plug-in that reports no programs counts as having one, the same rule SerializeStore
    // applies to the number it writes.
    const int32_t programs = std::max(plugin_.GetNumPrograms(), 1);
    // State is applied only when program count, chunk form and parameter count all equal the
    // stored ones. A project with 16 programs read into a plug-in with 32 still gets its names,
    // but its values and chunks are read and dropped.
    const bool mismatch = loaded && (programs != programCount || plugin_.ProgramsAreChunks() != (chunkFlag != 0) ||
                                     plugin_.GetNumParams() != parameterCount);
    const bool apply = loaded && !mismatch;

    // Later files hold one bank chunk ahead of the names. Files up to kBankChunkVersion hold a
    // chunk after each name instead, read in the loop below; a record uses one place or the other.
    if (version > kBankChunkVersion && chunkFlag != 0) {
        int32_t length = 0;
        ar >> length;
        const std::vector<uint8_t> bytes = ReadBytes(ar, length);
        if (apply) plugin_.SetChunk(bytes.data(), static_cast<int32_t>(bytes.size()), false);
    }
    for (int32_t i = 0; i < programCount; ++i) {
        CString name;
        ar >> name;
        // Only programs the plug-in has are named.
        if (loaded && i < programs) ApplyProgramName(i, name);
        if (chunkFlag == 0) {
            for (int32_t j = 0; j < parameterCount; ++j) {
                float value = 0.0f;
                ar >> value;
                if (apply) plugin_.SetParameter(j, value);
            }
        } else if (version <= kBankChunkVersion) {
            int32_t length = 0;
            ar >> length;
            const std::vector<uint8_t> bytes = ReadBytes(ar, length);
            if (apply) plugin_.SetChunk(bytes.data(), static_cast<int32_t>(bytes.size()), false);
        }
    }
    if (version > kAssignmentsVersion) {
        int32_t count = 0;
        ar >> count;
        for (int32_t i = 0; i < count; ++i) {
            int32_t assignment = 0;
            ar >> assignment;
            // Assignments count only in files strictly between the two versions. From other files,
            // or past the last parameter object, the number is read and dropped.
            if (version > kFirstAssignmentUseVersion && version < kLastAssignmentUseVersion &&
                i < HostedParameterCount())
                parameters_[static_cast<size_t>(i)]->SetController(assignment);
        }
    }
    if (version > kPanelRectVersion) {
        DocRect rect;
        // Read into a local first, so that a file ending here leaves panel_rect_ as it was.
        if (ar.Read(&rect, sizeof rect) != sizeof rect) AfxThrowArchiveException(CArchiveException::endOfFile);
        panel_rect_ = rect;
    }
    // Comes last because the name loop above leaves another program selected.
    if (loaded) plugin_.SetProgram(current);
}

void Ctl_VST_Plugin::SerializeStore(CArchive& ar)
{
    const int32_t version = GetProjectFileVersion();
    if (version > kCugPartVersion) CUG_with_patches::Serialize(ar);
    ar << file_name_;
    const bool loaded = plugin_.IsLoaded();
    if (version > kPluginIdVersion) ar << (loaded ? plugin_.GetUniqueId() : plugin_id_);
    const bool chunks = loaded && plugin_.ProgramsAreChunks();
    // Without a plug-in the counts are 0, so the loader finds no names or values to read for this
    // module.
    const int32_t parameterCount = loaded ? plugin_.GetNumParams() : 0;
    const int32_t programCount = loaded ? std::max(plugin_.GetNumPrograms(), 1) : 0;
    const int32_t current = loaded ? plugin_.GetProgram() : 0;
    ar << static_cast<int32_t>(chunks ? 1 : 0) << parameterCount << programCount << current;

    // Takes the whole bank in the older layout too, where it is written once after each name; the
    // loader likewise hands each of those blocks back as a bank.
    auto writeBank = [&] {
        void* data = nullptr;
        const int32_t size = plugin_.GetChunk(&data, false);
        WriteBytes(ar, data, size);
    };
    if (version > kBankChunkVersion && chunks) writeBank();
    for (int32_t i = 0; i < programCount; ++i) {
        // A plug-in with no programs is still written as one entry, from its current state and
        // without selecting anything.
        if (plugin_.GetNumPrograms() > 0) plugin_.SetProgram(i);
        ar << (plugin_.ProgramNames().empty() ? plugin_.GetProgramName() : GetProgramNameIndexed(i));
        if (!chunks) {
            for (int32_t j = 0; j < parameterCount; ++j) ar << plugin_.GetParameter(j);
        } else if (version <= kBankChunkVersion) {
            writeBank();
        }
    }
    // The loop above selected each program in turn, so the one that was current is put back.
    if (loaded) plugin_.SetProgram(current);
    if (version > kAssignmentsVersion) {
        // This counts the parameter objects, which can be fewer than parameterCount because
        // LoadPlugin bounds them.
        ar << HostedParameterCount();
        for (const auto& p : parameters_) ar << p->GetController();
    }
    if (version > kPanelRectVersion) ar.Write(&panel_rect_, sizeof panel_rect_);
}

// ---- module and program operations ----

void Ctl_VST_Plugin::OnMenuCommand(int data, int commandId)
{
    if (commandId == kMenuPanelEdit) {
        OpenEditorWindow();
        return;
    }
    // "Automation..." has nothing to open here.
    if (commandId == kMenuAutomation) return;
    CUG_with_patches::OnMenuCommand(data, commandId);
}

DocRect Ctl_VST_Plugin::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CUG_with_patches::GetRect(viewKind);
}

void Ctl_VST_Plugin::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CUG_with_patches::SetRect(viewKind, rect);
        return;
    }
    SetPanelRect(*this, panel_rect_, rect);
}

void Ctl_VST_Plugin::OnProgramsChanged()
{
    // Another program may change each value at once, so the module is redrawn, clients get the new
    // program name and every parameter is refreshed.
    NotifyProgramsChanged();
    NotifyHostParameterChanged(VstHostParameter::kProgramName);
    for (auto it = parameters_.rbegin(); it != parameters_.rend(); ++it) (*it)->Refresh();
}

bool Ctl_VST_Plugin::UsesChunks()
{
    // This answer decides in SaveFxFile and LoadFxFile between the inherited chunk files and the
    // parameter-list files below.
    return plugin_.ProgramsAreChunks();
}

void Ctl_VST_Plugin::OpenEditorWindow()
{
    if (plugin_.IsLoaded()) CUG_with_patches::OpenEditorWindow();
}

int32_t Ctl_VST_Plugin::GetUniqueId()
{
    return plugin_.GetUniqueId();
}

int32_t Ctl_VST_Plugin::GetVersion()
{
    return plugin_.GetRecordVersion();
}

int Ctl_VST_Plugin::GetProgram()
{
    return plugin_.GetProgram();
}

void Ctl_VST_Plugin::SetProgram(int program)
{
    // Selecting through here marks the document modified and tells the views. The archive, file
    // and name-reading routines call plugin_.SetProgram directly, to step through programs without
    // either.
    plugin_.SetProgram(program);
    SetDocumentModified();
    NotifyProgramsChanged();
    OnProgramsChanged();
}

void Ctl_VST_Plugin::SetProgramName(const CString& name)
{
    if (name == GetProgramName()) return;
    try {
        plugin_.SetProgramName(name);
    } catch (const std::invalid_argument&) {
        return;  // the plug-in's current program lies outside its own list
    }
    NotifyProgramsChanged();
    // The current program's name shows both on its own and inside the list of names, so both are
    // announced.
    NotifyHostParameterChanged(VstHostParameter::kProgramName);
    NotifyHostParameterChanged(VstHostParameter::kProgramNamesList);
}

CString Ctl_VST_Plugin::GetProgramName()
{
    return plugin_.GetProgramName();
}

CString Ctl_VST_Plugin::GetProgramNameIndexed(int index)
{
    try {
        return plugin_.GetProgramNameFromList(index);
    } catch (const std::invalid_argument&) {
        return CString();  // the plug-in's program count changed since its names were read
    }
}

int Ctl_VST_Plugin::GetNumPrograms()
{
    return plugin_.GetNumPrograms();
}

int Ctl_VST_Plugin::GetChunk(void** data, bool program)
{
    return plugin_.GetChunk(data, program);
}

int Ctl_VST_Plugin::SetChunk(const void* data, int size, bool program)
{
    return static_cast<int>(plugin_.SetChunk(data, size, program));
}

void Ctl_VST_Plugin::SetEditorActive(bool active)
{
    if (active)
        plugin_.EditorTop();
    else
        plugin_.EditorSleep();
}

// Copies the current program over programs first to last, both included. Where the plug-in cannot
// copy by itself, the copy goes through a temporary program file in the library's folder: save,
// select the target, load. Copying "Lead" to 3, 4 and 5 names them "(Copy 1) Lead", "(Copy 2)
// Lead" and "(Copy 3) Lead".
void Ctl_VST_Plugin::CopyCurrentProgram(int first, int last)
{
    // Read once before the loop, since the range may include the current program, whose name then
    // changes.
    const CString name = GetProgramNameIndexed(GetProgram());
    const CString temporary = CombinePath(LibraryFolder(), CString(kTemporaryProgramFile));
    int counter = 1;
    for (int i = first; i <= last; ++i) {
        const int32_t saved = plugin_.GetProgram();
        const bool copied = plugin_.IsLoaded() && plugin_.GetVstVersion() > 1 && plugin_.CopyProgram(i);
        if (!copied) SaveFxFile(true, temporary);
        plugin_.SetProgram(i);
        // If the plug-in refuses the selection, nothing is loaded or named, so the program still
        // current is not overwritten, and the copy number is not used up.
        if (plugin_.GetProgram() == i) {
            if (!copied) LoadFxFile(true, temporary);
            CString copyName;
            copyName.Format(u"(Copy %d) %s", counter, name);
            SetProgramName(copyName);
            ++counter;
        }
        // Returns to the source, from which the next round copies, and also marks the document
        // modified and refreshes the views.
        SetProgram(saved);
    }
}

// ---- parameter-list program and bank files ----

void Ctl_VST_Plugin::SaveProgramFile(bool program, const CString& fileName)
{
    const CString name = ChooseFxFile(fileName, program ? FxFileKind::Program : FxFileKind::Bank, false);
    if (name.IsEmpty()) return;
    const int32_t current = plugin_.GetProgram();
    const int32_t first = program ? current : 0;
    // The end is exclusive: with program 5 current a program file covers 5 to 6, and a bank of 64
    // programs covers 0 to 64.
    const int32_t end = program ? current + 1 : plugin_.GetNumPrograms();
    const int32_t parameterCount = plugin_.GetNumParams();

    std::vector<uint8_t> file;
    FxHeaderWords words{};
    if (!program) {
        InitFxHeader(words.data(), sizeof words, FX_BANK_LIST_MAGIC);
        // InitFxHeader leaves 1 in this word. The bank header needs the number of programs here,
        // and the program headers below need the number of parameters in the same place.
        words[6] = static_cast<uint32_t>(plugin_.GetNumPrograms());
        AppendListBankHeader(file, words);
    }
    InitFxHeader(words.data(), sizeof words, FX_PROGRAM_LIST_MAGIC);
    words[6] = static_cast<uint32_t>(parameterCount);
    std::array<char, FX_LIST_NAME_SIZE> nameField{};
    std::vector<float> values(static_cast<size_t>(std::max(parameterCount, 0)));
    const int32_t saved = plugin_.GetProgram();
    for (int32_t i = first; i < end; ++i) {
        // Name and values can be read only from the selected program, so each one is selected in
        // turn and the former one is put back after the loop.
        plugin_.SetProgram(i);
        PutListName(nameField, Narrow(plugin_.GetProgramName()));
        for (size_t j = 0; j < values.size(); ++j) values[j] = plugin_.GetParameter(static_cast<int32_t>(j));
        AppendListProgram(file, words, nameField, values);
    }
    plugin_.SetProgram(saved);

    std::string error;
    // The programs are gathered in memory and written in one go, once the plug-in has its former
    // program back.
    if (!vn::win::WriteWholeFile(OsPath(name), file, &error)) ShowOpenFailure(error);
}

void Ctl_VST_Plugin::LoadProgramFile(bool program, const CString& fileName)
{
    const CString name = ChooseFxFile(fileName, program ? FxFileKind::Program : FxFileKind::Bank, true);
    if (name.IsEmpty()) return;
    std::string error;
    const std::optional<uint64_t> length = vn::win::FileSize(OsPath(name), &error);
    // Both cases share one message; error is used only when the size could not be read.
    if (!length || *length > FX_MAX_FILE_SIZE) {
        ShowOpenFailure(length ? std::string("the file is too large") : error);
        return;
    }
    const std::optional<std::vector<uint8_t>> bytes = vn::win::ReadWholeFile(OsPath(name), &error);
    if (!bytes) {
        ShowOpenFailure(error);
        return;
    }
    const uint32_t own = static_cast<uint32_t>(GetUniqueId());
    const CString incompatible(u"This file not compatible\n");
    ListFileReader reader(*bytes);
    if (!program) {
        const auto header = reader.BankHeader();
        if (!header) return;  // ends before its header: nothing to apply
        // The identifiers must be equal here, while chunk files are judged by IsCompatibleFxId.
        if (header->plugin_id != own) {
            ShowText(incompatible);
            return;
        }
    }
    const int32_t current = plugin_.GetProgram();
    const int32_t first = program ? current : 0;
    // The plug-in's program count sets the range, not the file's: further programs in a bank are
    // ignored, and a bank with fewer ends the loop at the missing header.
    const int32_t end = program ? current + 1 : plugin_.GetNumPrograms();
    const int32_t parameterCount = plugin_.GetNumParams();
    const int32_t saved = plugin_.GetProgram();
    for (int32_t i = first; i < end; ++i) {
        plugin_.SetProgram(i);
        const auto header = reader.ProgramHeader();
        if (!header) break;
        // An entry of another plug-in ends the load, but the programs applied before it stay
        // applied.
        if (header->plugin_id != own) {
            ShowText(incompatible);
            break;
        }
        // A name the plug-in does not accept is passed over, and the program's values are still
        // applied.
        try {
            plugin_.SetProgramName(Wide(header->name));
        } catch (const std::invalid_argument&) {}
        bool complete = true;
        for (int32_t j = 0; j < header->count; ++j) {
            const auto value = reader.Value();
            if (!value) {
                complete = false;
                break;
            }
            // Surplus values are read all the same, so that the reader stands at the next program:
            // with 12 in the file and 10 in the plug-in, the last 2 are dropped.
            if (j < parameterCount) plugin_.SetParameter(j, *value);
        }
        if (!complete) break;
    }
    plugin_.SetProgram(saved);
}

// ---- host answers (any thread) ----

void Ctl_VST_Plugin::StartIdleCalls()
{
    // Relaxed order is enough: the flag carries no other data, and OnIdle only has to see it at
    // some later call.
    idle_wanted_.store(true, std::memory_order_relaxed);
}

void Ctl_VST_Plugin::StopIdleCalls()
{
    idle_wanted_.store(false, std::memory_order_relaxed);
}

void Ctl_VST_Plugin::ProcessEvents(VstEvents* events)
{
    // The plug-in's MIDI goes out on the audio thread, inside its process
    // call; sent from anywhere else it has no time in the engine's blocks.
    ug_vst_plugin* processing = processing_.load(std::memory_order_acquire);
    if (processing && processing->InPluginCall()) processing->SendMidiFromPlugin(events);
}

intptr_t Ctl_VST_Plugin::SetTime(VstTimeInfo* info)
{
    ug_vst_plugin* processing = processing_.load(std::memory_order_acquire);
    return processing && processing->InPluginCall() ? processing->SetTime(info) : 0;
}

VstTimeInfo* Ctl_VST_Plugin::GetTime(int32_t filter)
{
    // Each thread gets its own copy, valid until it asks again.
    thread_local VstTimeInfo answer;
    // Three sources are tried in order: the processing object's own time during its plug-in call,
    // the copy it offers to other threads, and the defaults of 44100 Hz and a tempo of 120.
    ug_vst_plugin* processing = processing_.load(std::memory_order_acquire);
    if (processing && processing->InPluginCall())
        if (VstTimeInfo* info = processing->GetTime(filter)) return info;
    if (!processing || !processing->TimeFromOtherThread(answer)) answer = DefaultTimeInfo();
    return &answer;
}

int32_t Ctl_VST_Plugin::GetSampleRate()
{
    const ug_vst_plugin* processing = processing_.load(std::memory_order_acquire);
    const int32_t rate = processing ? processing->OpenedSampleRate() : 0;
    // A rate of 0 or less counts as not known, so the plug-in is never told one.
    return rate > 0 ? rate : kDefaultSampleRate;
}

int Ctl_VST_Plugin::FileSelector(int open, CString& extension, CString& fileName)
{
    // A modal dialog runs on the GUI thread only.
    if (!OnGuiThread()) return vn::win::IDCANCEL;
    DocumentApp* app = App();
    const int answer = app ? app->BrowseForFile(open != 0, extension, fileName) : vn::win::IDCANCEL;
    // Only a confirmed choice is completed; otherwise fileName stays as the dialog left it.
    if (answer == vn::win::IDOK) fileName = ResolveChoice(fileName, extension);
    return answer;
}

CString Ctl_VST_Plugin::LibraryFolder() const
{
    // The loaded plug-in's own path comes first; library_path_ serves while nothing is loaded.
    return CString(vn::win::StoredFolder(plugin_.IsLoaded() ? plugin_.GetPath().view() : library_path_.view()));
}

CString Ctl_VST_Plugin::ResolveChoice(const CString& name, const CString& extension) const
{
    CString resolved = name;
    // The extension is added before the folder: "pad" with "fxp" becomes "pad.fxp" in the
    // library's folder. An absolute name gets only the extension.
    if (!extension.IsEmpty() && !HasExtension(resolved)) resolved += CString(u".") + extension;
    if (!vn::win::IsAbsoluteStoredPath(resolved.view())) resolved = CombinePath(LibraryFolder(), resolved);
    return resolved;
}

void Ctl_VST_Plugin::Automate(int32_t index, float value)
{
    if (index < 0 || index >= automation_count_.load(std::memory_order_acquire)) return;
    AutomationSlot& slot = automation_[static_cast<size_t>(index)];
    // The order matters: value, slot flag, shared flag. TakeQueuedWork looks at them in reverse,
    // so a flag it sees has its value behind it. No client is called here, because the plug-in may
    // automate from its audio thread.
    slot.value_bits.store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed);
    slot.pending.store(true, std::memory_order_release);
    automation_pending_.store(true, std::memory_order_release);
}

// Leaves only a flag, so several calls before the next idle round cost one re-read of the names.
// The thread is tested before reading_names_, so that flag is looked at on the GUI thread only.
void Ctl_VST_Plugin::UpdateDisplay()
{
    // While the names are re-read the plug-in answers its own selections.
    if (OnGuiThread() && reading_names_) return;
    display_pending_.store(true, std::memory_order_release);
}

// ---- GUI clients ----

int32_t Ctl_VST_Plugin::RegisterClient(IPluginGui* client)
{
    // Clients are not owned, so each must unregister before it goes; one registered twice is told
    // twice.
    clients_.push_back(client);
    return 0;
}

int32_t Ctl_VST_Plugin::UnregisterClient(IPluginGui* client)
{
    if (auto it = std::find(clients_.begin(), clients_.end(), client); it != clients_.end()) clients_.erase(it);
    return 0;
}

int32_t Ctl_VST_Plugin::GetParameter(int32_t handle, IGuiHostParameter*& parameter)
{
    // Handles fall into two groups: the plug-in's parameters, numbered from 0, and this module's
    // program parameters, from kProgram up to but not including kEnd. The answer is 0 even for an
    // unknown handle, so callers must test the pointer.
    parameter = nullptr;
    if (handle >= 0 && handle < kMaxHostedParameters)
        parameter = HostedParameter(handle);
    else if (handle >= VstHostParameter::kProgram && handle < VstHostParameter::kEnd)
        parameter = &program_parameters_[static_cast<size_t>(handle - VstHostParameter::kProgram)];
    return 0;
}

int32_t Ctl_VST_Plugin::CreateParameterIterator(int32_t /*handle*/, IGuiHostParameterIterator*& iterator)
{
    // Nothing here keeps the iterator; responsibility for it passes out with the pointer.
    iterator = new VstParameterIterator(this);
    return 0;
}

void Ctl_VST_Plugin::NotifyClients(int32_t handle, int32_t field, const void* bytes, int32_t size)
{
    // A client may leave while it is told.
    const std::vector<IPluginGui*> clients = clients_;
    for (IPluginGui* client : clients) client->OnParameterFieldChanged(handle, field, -1, bytes, size);
}

void Ctl_VST_Plugin::NotifyHostParameterChanged(int32_t handle)
{
    IGuiHostParameter* parameter = nullptr;
    GetParameter(handle, parameter);
    if (!parameter) return;
    void* bytes = nullptr;
    int32_t size = 0;
    // The bytes handed over belong to this call and are released below once the clients were told,
    // so a client must copy what it wants to keep.
    parameter->GetFieldRaw(FT_VALUE, 0, bytes, size);
    const std::vector<IPluginGui*> clients = clients_;
    for (IPluginGui* client : clients) client->OnParameterFieldChanged(handle, FT_VALUE, 0, bytes, size);
    std::free(bytes);
}

void Ctl_VST_Plugin::OnControllerAssignmentChanged()
{
    // Without a processing object there is nothing to tell; one created later is given the
    // parameter objects themselves in CreateDspModule.
    if (dsp_) dsp_->PostUiNotify(ug_vst_plugin::kControllerAssignmentsChanged, 0);
}
