/*
 * Owns a container's patch parameters and finds, creates, moves, stores and announces them. They
 * sit in a table keyed by module, with several entries to a key, while a handle map reached
 * through Services() finds them by number; adding and removing must keep the two in step. Changes
 * flow from a parameter to OnParameterChanged, which tells the registered clients and then the
 * host side. Patch changes run through FollowAudioPatch, whichever side began them. Serialize
 * reads several generations of the file format but writes only the newest.
 */
#include "parameters/CPatchManager.h"

#include "parameters/GuiPatchAutomator.h"
#include "parameters/control_mapper_sdk2_patchmem.h"

#include "document/CContainer.h"
#include "document/ProjectFileVersion.h"
#include "document/UniqueSnowflakeMap.h"
#include "engine/ControllerNames.h"
#include "engine/FourCharCode.h"
#include "engine/interThreadQue.h"
#include "parameters/ContainerPatchServices.h"
#include "parameters/DspMessage.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/HostParameters.h"
#include "parameters/PatchParameter.h"
#include "parameters/PersistanceRegistry.h"
#include "parameters/PmParameterIterator.h"
#include "parameters/control_mapper_sdk2_patchmem.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/IPlug.h"
#include "registry/ParameterDescriptionRecord.h"

#include <algorithm>

IMPLEMENT_SERIAL(CPatchManager, CObject, 1)

namespace {

// Record flags of a module type's parameter.
constexpr int32_t kFlagIgnoreProgramChange = 0x2;
constexpr int32_t kFlagPrivate = 0x20000;
constexpr int32_t kFlagPolyphonic = 0x400000;
constexpr int32_t kFlagPolyphonicGate = 0x800000;
constexpr int32_t kFlagStored = 0x1000000;

// Answers for a manager that no container has given services yet.
class HeadlessServices final : public PatchManagerServices {
public:
    // A private map lets handles be given out without a container; the other answers are neutral.
    UniqueSnowflakeMap& GetHandleMap() override { return m_map; }
    interThreadQue* GetDspQueue() override { return nullptr; }
    int32_t GetContainerHandle() override { return -1; }
    int32_t GetNumPrograms() override { return kPatchCount; }
    bool IgnoresProgramChange(CUG*) override { return false; }
    std::u16string GetModulePath(CUG*) override { return {}; }
    bool IsWithin(CUG*, int32_t) override { return false; }
    int32_t GetPluginKind(CUG*) override { return 0; }

private:
    UniqueSnowflakeMap m_map;
};

// Returns null for a datatype that has no parameter class, and CreateParameter then creates
// nothing.
std::unique_ptr<PatchParameter_base> MakeForDatatype(int32_t datatype)
{
    switch (datatype) {
    case DT_ENUM:
        return std::make_unique<PatchParameter_enum>();
    case DT_STRING:
        return std::make_unique<PatchParameter_text>();
    case DT_BOOL:
        return std::make_unique<PatchParameter_bool>();
    case DT_FLOAT:
        return std::make_unique<PatchParameter_float>();
    case DT_INT:
        return std::make_unique<PatchParameter_int>();
    case DT_BLOB:
        return std::make_unique<PatchParameter_blob>();
    default:
        return nullptr;
    }
}

}  // namespace

CPatchManager::CPatchManager(CContainer* container) : m_container(container) {}

CPatchManager::~CPatchManager()
{
    // Its pins go first: the mappers and widgets bound to them let go.
    m_automator.reset();
    if (IsDiscardingFailedRead()) {
        m_parameters.clear();  // its container and handle map may be gone
        return;
    }
    UniqueSnowflakeMap& map = Services().GetHandleMap();
    // Each parameter leaves the handle map before it is freed, so the map is not left pointing at
    // a deleted object.
    for (auto& [module, parameter] : m_parameters) map.Remove(parameter.get());
    m_parameters.clear();
}

// The pointer is borrowed: it must stay valid for as long as this manager may use it, its
// destructor included. Null brings back the built-in fallback.
void CPatchManager::SetServices(PatchManagerServices* services)
{
    m_services = services;
}

// Services that were set take precedence. Otherwise a fallback is built on first use and kept; the
// const_cast lets const callers trigger that.
PatchManagerServices& CPatchManager::Services() const
{
    if (m_services != nullptr) return *m_services;
    if (!m_headless) {
        auto* self = const_cast<CPatchManager*>(this);
        if (m_container != nullptr)
            self->m_headless = std::make_unique<ContainerPatchServices>(m_container);
        else
            self->m_headless = std::make_unique<HeadlessServices>();
    }
    return *m_headless;
}

interThreadQue* CPatchManager::GetDspQueue() const
{
    return Services().GetDspQueue();
}

// Without a queue the message is dropped silently.
void CPatchManager::SendContainerMessage(const char* id, int32_t value)
{
    if (interThreadQue* queue = GetDspQueue()) {
        DspMessage message;
        message.Int32(value);
        message.Post(*queue, Services().GetContainerHandle(), id);
    }
}

// A snapshot of borrowed pointers: parameters added later are absent from it, and removing a
// parameter leaves its pointer here dangling.
std::vector<PatchParameter_base*> CPatchManager::Parameters() const
{
    std::vector<PatchParameter_base*> list;
    list.reserve(m_parameters.size());
    for (const auto& [module, parameter] : m_parameters) list.push_back(parameter.get());
    return list;
}

// For a change begun on this side: it posts "setp" to the audio side and then takes the same steps
// as FollowAudioPatch. That method posts nothing back, so a change that began on the audio side is
// not echoed. An index out of range is ignored.
void CPatchManager::SetCurrentPatch(int32_t patch)
{
    if (patch < 0 || patch >= Services().GetNumPrograms()) return;
    m_currentPatch = patch;
    SendContainerMessage("setp", patch);
    FollowAudioPatch(patch);
}

void CPatchManager::FollowAudioPatch(int32_t patch)
{
    if (patch < 0 || patch >= Services().GetNumPrograms()) return;
    // Set before the notifications, so that whoever asks for the current patch while being told
    // sees the new one.
    m_currentPatch = patch;
    Services().OnProgramsChanged();
    for (PatchParameter_base* parameter : Parameters()) parameter->OnPatchChange(patch);
    Services().SetPluginCurrentProgram(patch);
    Services().RequestHostRefresh();
}

// An index of -1 means the current patch. A patch without a stored name gets one counted from 1
// and padded to three places, so index 11 reads "Patch  12".
CString CPatchManager::GetProgramName(int32_t patch) const
{
    if (patch == -1) patch = m_currentPatch;
    if (auto it = m_programNames.find(patch); it != m_programNames.end()) return it->second;
    CString name;
    name.Format(u"Patch %3d", patch + 1);
    return name;
}

// Storing the name a patch already has returns early and notifies nobody. A first name is
// announced even if it equals the generated one.
void CPatchManager::SetProgramName(int32_t patch, const CString& name)
{
    if (patch == -1) patch = m_currentPatch;
    auto it = m_programNames.find(patch);
    if (it == m_programNames.end())
        m_programNames.emplace(patch, name);
    else if (it->second == name)
        return;
    else
        it->second = name;
    // Looked up without creating: if nobody has asked for this host parameter yet, there is
    // nothing to notify.
    if (PatchParameter_base* list = GetHostParameter(CString(u"ProgramNamesList"), false))
        list->NotifyField(FT_VALUE, 0);
    if (patch == m_currentPatch) {
        if (PatchParameter_base* current = GetHostParameter(CString(u"ProgramName"), false))
            current->NotifyField(FT_VALUE, 0);
        Services().RequestHostRefresh();
    }
}

void CPatchManager::CopyPatch(int32_t first, int32_t last)
{
    for (PatchParameter_base* parameter : Parameters()) parameter->CopyPatch(first, last);
}

void CPatchManager::OnParameterChanged(PatchParameter_base* parameter, int32_t field, int32_t voice, const void* data,
                                       int32_t size)
{
    // A client may unregister itself while it is told.
    const std::vector<IPluginGui*> clients = m_clients;
    for (IPluginGui* client : clients) {
        // The loop walks the copy, and this search of the live list skips a client that an earlier
        // callback removed.
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            client->OnParameterFieldChanged(parameter->GetHandle(), field, voice, data, size);
    }
    // Only parameters with a host index are reported. write_origin_ goes along to tell a change
    // made by the host from one made here.
    if (parameter->GetHostIndex() >= 0)
        Services().OnPatchParameterChanged(parameter, parameter->GetHostIndex(), parameter->GetNormalized(),
                                           write_origin_);
}

void CPatchManager::SetNormalizedFromHost(PatchParameter_base* parameter, float normalized)
{
    if (!parameter) return;
    // The previous origin is restored on both the normal and the throwing path; otherwise later
    // changes would still be reported as the host's. Saving it also lets such calls nest.
    const ParameterChangeOrigin outer = write_origin_;
    write_origin_ = ParameterChangeOrigin::HOST;
    try {
        parameter->SetNormalized(normalized);
    } catch (...) {
        write_origin_ = outer;
        throw;
    }
    write_origin_ = outer;
}

// Can be called again for the same module and record: a parameter that exists keeps its name,
// default, handle and automation, and only its polyphony, sending mode and list text are
// refreshed. Returns null for a null record or an unsupported datatype.
PatchParameter_base* CPatchManager::CreateParameter(CUG* module, const ParameterDescriptionRecord* record)
{
    if (record == nullptr) return nullptr;
    PatchParameter_base* parameter = FindParameter(module, record->parameterId);
    std::unique_ptr<PatchParameter_base> created;
    if (parameter == nullptr) {
        created = MakeForDatatype(record->datatype);
        if (!created) return nullptr;
        parameter = created.get();
        parameter->SetName(record->name);
        parameter->SetParameterId(record->parameterId);
        parameter->SetPrivate((record->flags & kFlagPrivate) != 0);
        parameter->SetStored((record->flags & kFlagStored) != 0);
        parameter->SetModule(module);
        parameter->SetDefaultFromText(record->defaultText);
    }
    parameter->SetPolyphonic((record->flags & kFlagPolyphonic) != 0);
    parameter->SetPolyphonicGate((record->flags & kFlagPolyphonicGate) != 0);
    parameter->SetSendAtOnce(module != nullptr && Services().GetPluginKind(module) == 1);
    // The record's list text serves two purposes: the choices of an enum parameter, or the file
    // extension of a text parameter. An empty text leaves the present setting alone.
    if (!record->enumList.IsEmpty()) {
        if (auto* e = dynamic_cast<PatchParameter_enum*>(parameter))
            e->GetMetaData().SetEnumList(record->enumList);
        else if (auto* t = dynamic_cast<PatchParameter_text*>(parameter))
            t->GetMetaData().SetFileExtension(record->enumList.str());
    }
    if (!created) return parameter;

    // Handle and map entry come before AddParameter, which assigns another handle only if the map
    // reports this one as taken by a different parameter.
    parameter->SetHandle(Services().GetHandleMap().NewHandle());
    parameter->SetAutomationId(record->automation);
    parameter->SetManager(this);
    parameter->SetIgnoreProgramChange((record->flags & kFlagIgnoreProgramChange) != 0);
    Services().GetHandleMap().Insert(parameter);
    // Ownership passes to the table here; the raw pointer stays usable because the object itself
    // does not move.
    AddParameter(created.release());
    parameter->AllocateStorage(true, -1);
    return parameter;
}

// Searches by name through all modules' parameters. With create set, a missing one is made, filed
// under the container and marked private and not stored; an unknown name still gives null.
PatchParameter_base* CPatchManager::GetHostParameter(const CString& name, bool create)
{
    for (const auto& [module, parameter] : m_parameters) {
        if (parameter->GetHostControlName() == name) return parameter.get();
    }
    if (!create) return nullptr;
    const int32_t index = LookupHostControl(name);
    std::unique_ptr<PatchParameter_base> made = MakeHostParameter(index);
    if (!made) return nullptr;
    PatchParameter_base* parameter = made.get();
    parameter->SetModule(m_container);
    parameter->SetHostControlName(name);
    parameter->SetStored(false);
    parameter->SetPrivate(true);
    parameter->SetManager(this);
    if (parameter->HasDspTwin()) parameter->AllocateStorage(true, -1);
    Services().GetHandleMap().Register(parameter);
    AddParameter(made.release());
    return parameter;
}

// Negative ids match nothing, not even a parameter that carries such an id.
PatchParameter_base* CPatchManager::FindParameter(CUG* module, int32_t parameterId) const
{
    if (parameterId < 0) return nullptr;
    auto [first, last] = m_parameters.equal_range(module);
    for (auto it = first; it != last; ++it) {
        if (it->second->GetParameterId() == parameterId) return it->second.get();
    }
    return nullptr;
}

// Walks this manager's own table, so it finds only parameters owned here, whether or not the
// handle map knows them.
PatchParameter_base* CPatchManager::FindByHandle(int32_t handle) const
{
    for (const auto& [module, parameter] : m_parameters) {
        if (parameter->GetHandle() == handle) return parameter.get();
    }
    return nullptr;
}

PatchParameter_base* CPatchManager::FindByLegacyId(int32_t legacyId) const
{
    for (const auto& [module, parameter] : m_parameters) {
        // Parameters flagged as legacy ordered are passed over even when the id matches.
        if (parameter->GetLegacyId() == legacyId && !parameter->GetLegacyOrdered()) return parameter.get();
    }
    return nullptr;
}

// An id of -1 removes all of the module's parameters.
void CPatchManager::RemoveModuleParameters(CUG* module, int32_t parameterId)
{
    UniqueSnowflakeMap& map = Services().GetHandleMap();
    auto [first, last] = m_parameters.equal_range(module);
    for (auto it = first; it != last;) {
        if (parameterId == -1 || it->second->GetParameterId() == parameterId) {
            // Must come before the erase, which destroys the parameter; erase then yields the next
            // valid position.
            map.Remove(it->second.get());
            it = m_parameters.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes ownership at once, so the parameter is freed if a later step throws. A handle held by
// another parameter is replaced and inserted; otherwise nothing is inserted, so callers such as
// CreateParameter do that themselves.
void CPatchManager::AddParameter(PatchParameter_base* parameter)
{
    std::unique_ptr<PatchParameter_base> owned(parameter);
    parameter->SetManager(this);
    UniqueSnowflakeMap& map = Services().GetHandleMap();
    if (map.IsTakenByOther(parameter)) {
        parameter->SetHandle(map.NewHandle());
        map.Insert(parameter);
    }
    // The key is the module at this moment; giving the parameter another module later would leave
    // it filed under the old one.
    m_parameters.emplace(parameter->GetModule(), std::move(owned));
}

void CPatchManager::MoveParametersWithin(int32_t containerHandle, CPatchManager& to)
{
    // Moving into the same manager would put entries back into the table being walked.
    if (&to == this || containerHandle < 0) return;
    PatchManagerServices& services = Services();
    for (auto it = m_parameters.begin(); it != m_parameters.end();) {
        if (it->first != nullptr && services.IsWithin(it->first, containerHandle)) {
            std::unique_ptr<PatchParameter_base> parameter = std::move(it->second);
            // The emptied entry is erased and the iterator advanced before the parameter is handed
            // to the other manager.
            it = m_parameters.erase(it);
            to.AddParameter(parameter.release());
        } else {
            ++it;
        }
    }
}

// Needed after a load, since Serialize fills the table without touching the handle map.
void CPatchManager::RegisterHandles(UniqueSnowflakeMap& map)
{
    for (const auto& [module, parameter] : m_parameters) map.Insert(parameter.get());
}

void CPatchManager::ClearDspPlugs()
{
    for (const auto& [module, parameter] : m_parameters) parameter->ClearDspPlugs();
}

// Host parameters made by GetHostParameter are private and so do not appear here.
std::vector<PatchParameter_base*> CPatchManager::ExportedParameters() const
{
    std::vector<PatchParameter_base*> list;
    for (const auto& [module, parameter] : m_parameters) {
        if (!parameter->IsPrivate()) list.push_back(parameter.get());
    }
    return list;
}

// Built on first request and owned here; the destructor releases it ahead of the parameters.
GuiPatchAutomator* CPatchManager::GetGuiPatchAutomator()
{
    if (!m_automator) m_automator = std::make_unique<GuiPatchAutomator>(this);
    return m_automator.get();
}

void CPatchManager::CreateControlMapper(IPlug* pin)
{
    if (!pin) return;
    PatchParameter_base* parameter = FindParameter(pin->GetOwner(), pin->GetParameterId());
    if (!parameter) return;
    MakePatchMemoryMapper(*GetGuiPatchAutomator(), parameter->GetHandle(), pin->GetParameterField(), pin->GetDatatype(),
                          pin->GetGuiVariable());
}

// The client is borrowed and duplicates are not filtered: one registered twice is told twice and
// needs two calls to UnregisterClient.
int32_t CPatchManager::RegisterClient(IPluginGui* client)
{
    m_clients.push_back(client);
    return 0;
}

int32_t CPatchManager::UnregisterClient(IPluginGui* client)
{
    if (auto it = std::find(m_clients.begin(), m_clients.end(), client); it != m_clients.end()) m_clients.erase(it);
    return 0;
}

int32_t CPatchManager::GetParameter(int32_t handle, IGuiHostParameter*& parameter)
{
    // The result is 0 even when the handle leads to no parameter, so callers must test the pointer
    // for null.
    parameter = dynamic_cast<PatchParameter_base*>(Services().GetHandleMap().Find(handle));
    return 0;
}

int32_t CPatchManager::CreateParameterIterator(int32_t handle, IGuiHostParameterIterator*& iterator)
{
    // The manager keeps no pointer to the iterator, so releasing it is up to the receiver.
    iterator = new PmParameterIterator(*this, handle);
    return 0;
}

void CPatchManager::Serialize(CArchive& ar)
{
    const int32_t version = ar.IsLoading() ? GetProjectFileVersion() : CURRENT_FILE_VERSION;
    if (ar.IsStoring()) {
        ar << m_currentPatch << m_midiChannel << m_voiceAllocationMode;
        ar << static_cast<int32_t>(m_programNames.size());
        for (const auto& [program, name] : m_programNames) ar << program << name;
        for (const auto& [module, parameter] : m_parameters) {
            if (parameter->GetTypeCode() < 0) continue;  // host parameters without a code are never stored
            ar << parameter->GetTypeCode();
            parameter->Serialize(ar);
        }
        // Ends the list: the loader stops at the first negative code.
        ar << int32_t{-1};
        return;
    }

    ar >> m_currentPatch;
    // An index outside the fixed patch count falls back to the first patch.
    if (m_currentPatch < 0 || m_currentPatch >= kPatchCount) m_currentPatch = 0;
    // Files up to 110999 hold neither value. Version 111000 has the channel followed by one byte
    // that is read and dropped, and later ones have the voice allocation mode in its place.
    if (version > 110999) {
        ar >> m_midiChannel;
        if (version > 111000) {
            ar >> m_voiceAllocationMode;
        } else {
            uint8_t skipped = 0;
            ar >> skipped;
        }
    }
    int32_t names = 0;
    ar >> names;
    if (names < 0) AfxThrowArchiveException(CArchiveException::genericException);
    for (int32_t i = 0; i < names; ++i) {
        int32_t program = 0;
        ar >> program;
        CString name = ar.ReadCString();
        m_programNames.emplace(program, std::move(name));
    }
    // Older files end here and hold no parameters.
    if (version < 95311) return;
    int32_t count = -1;
    // Versions 95311 to 95320 give a count first. For later ones count stays -1, which turns off
    // the loop's limit and leaves the end to the negative code.
    if (version <= 95320) {
        ar >> count;
        if (count < 0) AfxThrowArchiveException(CArchiveException::genericException);
    }
    for (int32_t i = 0; count < 0 || i < count; ++i) {
        int32_t code = 0;
        ar >> code;
        if (code < 0) break;
        // The stored object's length is not recorded: an unknown or foreign
        // code leaves the rest unreadable, so the read stops with an error.
        std::unique_ptr<PatchParameter_base> parameter = GetPersistanceRegistry().CreateGui(code);
        if (!parameter) AfxThrowArchiveException(CArchiveException::badClass);
        // The manager is set before reading, so the parameter can reach it while it loads.
        parameter->SetManager(this);
        parameter->Serialize(ar);
        m_parameters.emplace(parameter->GetModule(), std::move(parameter));
    }
}
