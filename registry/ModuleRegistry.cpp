/*
 * Keeps the module type records of the process, keyed by the UTF-8 form of their id, and owns
 * them. Registration calls create or complete entries, while records read from a project either
 * become entries or, when their id is taken, wait in a surplus list until they are deleted.
 * Lookups hand out plain pointers that stay the registry's. A separate list maps file extensions
 * to a label and a folder.
 */
#include "registry/ModuleRegistry.h"

#include <algorithm>

#include "platform/mfc/CArchive.h"
#include "platform/win/MessageBox.h"
#include "registry/Module_Info.h"

namespace {
// The ANSI code page of this platform is UTF-8.
std::string NarrowId(const CString& id)
{
    return id.ToUtf8();
}
}  // namespace

ModuleRegistry& ModuleRegistry::Instance()
{
    // Constructed empty on the first call (the start-up fills it with the
    // built-in table); destroyed at library unload, before the tables its
    // records use.
    static ModuleRegistry* const instance = [] {
        // Function statics are destroyed in reverse order of construction, so preparing the tables
        // first is what lets them outlive the registry.
        Module_Info::PrepareSharedTables();
        static ModuleRegistry registry;
        return &registry;
    }();
    return *instance;
}

ModuleRegistry::~ModuleRegistry()
{
    // Surplus records are normally deleted after each load; any left over
    // belong to the registry still.
    DeleteSurplusModuleInfos();
    modules_.clear();
}

// False means a null record or an empty id. For a duplicate id the first record stays, the new one
// is destroyed with the parameter on return, and the answer is still true.
bool ModuleRegistry::RegisterModule(std::unique_ptr<Module_Info> owned)
{
    Module_Info* record = owned.get();
    if (!record) return false;
    const CString id = record->GetId();
    if (id.IsEmpty()) return false;
    auto [it, inserted] = modules_.try_emplace(NarrowId(id), nullptr);
    if (inserted) {
        it->second = std::move(owned);
        return true;
    }
    CString text;
    text.Format(u"RegisterModule Error. Module found twice. %s", id);
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK);
    return true;
}

// Several registrations with one id fill the same record: a GUI registration followed by a DSP one
// for "Gain" finds the entry the first created and initialises it further.
Module_Info* ModuleRegistry::FindOrCreateModuleInfo(const std::string& narrowId)
{
    auto& slot = modules_[narrowId];
    if (!slot) slot = std::make_unique<Module_Info>(CString::FromUtf8(narrowId));
    return slot.get();
}

bool ModuleRegistry::RegisterModuleRecord(const ModuleRegistration& record)
{
    // A null id is taken as the empty string, so such records share the entry under the empty key.
    FindOrCreateModuleInfo(record.id ? record.id : "")->InitFromRecord(record);
    return true;
}

bool ModuleRegistry::RegisterDspModuleRecord(const DspModuleRegistration& record)
{
    FindOrCreateModuleInfo(record.id ? record.id : "")->InitFromDspRecord(record);
    return true;
}

bool ModuleRegistry::RegisterGuiModule(GuiModuleInfoCallback infoCallback, GuiPinCallback pinCallback,
                                       GuiObjectFactory guiFactory)
{
    GuiModuleDescription description;
    if (infoCallback) infoCallback(&description);
    FindOrCreateModuleInfo(description.id ? description.id : "")
        ->InitFromGuiModule(description, pinCallback, guiFactory);
    return true;
}

Module_Info* ModuleRegistry::LookupModuleInfo(const CString& id) const
{
    auto it = modules_.find(NarrowId(id));
    return it == modules_.end() ? nullptr : it->second.get();
}

bool ModuleRegistry::IsRegistered(const std::string& narrowId) const
{
    return modules_.count(narrowId) != 0;
}

CUG* ModuleRegistry::CreateDocObject(const CString& id) const
{
    Module_Info* record = LookupModuleInfo(id);
    return record ? record->CreateDocObject() : nullptr;
}

// A null record marks the end of the stored list.
void ModuleRegistry::ReadProjectModuleInfos(CArchive& ar)
{
    while (true) {
        Module_Info* record = nullptr;
        ar >> record;
        if (!record) break;
        AdoptProjectModuleInfo(record);
    }
}

// Takes ownership in both cases: a new id makes the record an entry, a taken id puts it in the
// surplus list, where it stays alive for whatever the load has pointed at it.
void ModuleRegistry::AdoptProjectModuleInfo(Module_Info* record)
{
    // The archive hands out one object per stored record: a record met
    // again is already an entry or already surplus.
    const std::string key = NarrowId(record->GetId());
    auto found = modules_.find(key);
    // Without this check and the next, a record met twice would be deleted twice, or an entry
    // would be deleted through the surplus list while the map still held it.
    if (found != modules_.end() && found->second.get() == record) return;
    if (std::find(surplus_.begin(), surplus_.end(), record) != surplus_.end()) return;
    if (found == modules_.end()) {
        record->SetRegistered(true);
        modules_.emplace(key, record);
    } else {
        surplus_.push_back(record);
    }
}

// Compares addresses only and never reads through the pointer, so it can be asked about a record
// that may already be gone.
bool ModuleRegistry::Holds(const Module_Info* record) const
{
    if (std::find(surplus_.begin(), surplus_.end(), record) != surplus_.end()) return true;
    for (const auto& [key, entry] : modules_)
        if (entry.get() == record) return true;
    return false;
}

bool ModuleRegistry::IsSurplus(const Module_Info* record) const
{
    return std::find(surplus_.begin(), surplus_.end(), record) != surplus_.end();
}

// Pointers to surplus records dangle after this, so nothing may still use them. Clearing the list
// keeps a later call, such as the destructor's, from deleting them again.
void ModuleRegistry::DeleteSurplusModuleInfos()
{
    for (Module_Info* record : surplus_) delete record;
    surplus_.clear();
}

void ModuleRegistry::InitFileTypes(const CString& folder)
{
    // The "*" extension appears twice; a lookup stops at the first match and so answers the
    // "default" row.
    static const char16_t* const kTypes[][2] = {
        {u"*", u"default"},           {u"wav", u"Wave Files"},  {u"vn1", u"Varnola Files"},  {u"mid", u"MIDI Files"},
        {u"sf2", u"SoundFont Files"}, {u"dll", u"Plugin"},      {u"fxb", u"VST Bank"},       {u"fxp", u"VST Inst"},
        {u"bmp", u"Image Files"},     {u"png", u"Image Files"}, {u"*", u"Embeddable Files"},
    };
    fileTypes_.clear();
    for (const auto& type : kTypes) fileTypes_.push_back({CString(type[0]), CString(type[1]), folder});
}

// Matching ignores case. An unknown "xyz" is added with the label "xyz Files" and the first row's
// folder, or an empty folder when the list is empty. InitFileTypes clears the list, so pointers
// returned earlier don't survive it.
FileTypeRecord* ModuleRegistry::FindOrAddFileType(const CString& extension)
{
    for (FileTypeRecord& record : fileTypes_)
        if (record.extension.CompareNoCase(extension) == 0) return &record;
    FileTypeRecord record{extension, extension + CString(u" Files"),
                          fileTypes_.empty() ? CString() : fileTypes_[0].folder};
    fileTypes_.push_back(record);
    return &fileTypes_.back();
}

std::vector<Module_Info*> ModuleRegistry::Entries() const
{
    std::vector<Module_Info*> entries;
    for (const auto& [key, record] : modules_) entries.push_back(record.get());
    return entries;
}

Module_Info* LookupModuleInfo(const CString& id)
{
    return ModuleRegistry::Instance().LookupModuleInfo(id);
}
