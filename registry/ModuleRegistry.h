#pragma once
// The one process-wide table of module types, keyed by the ANSI form of the
// unique ID. Filled by the start-up with the built-in table, later by module
// libraries and by the module type records of a project. GUI thread, no lock.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/CString.h"
#include "registry/RegistrationRecords.h"

class CArchive;
class CUG;
class Module_Info;

struct FileTypeRecord {
    CString extension;  // without the dot; "*" for any
    CString description;
    CString folder;
};

class ModuleRegistry {
public:
    // Constructed empty on the first call.
    static ModuleRegistry& Instance();

    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;
    ~ModuleRegistry();

    // Enters a fully built record. An empty ID deletes it and answers false;
    // a duplicate shows "RegisterModule Error. Module found twice. %s",
    // deletes the new record and answers true. The registry owns the record
    // from the call on: the caller keeps no pointer that a duplicate would
    // leave dangling.
    bool RegisterModule(std::unique_ptr<Module_Info> record);
    Module_Info* FindOrCreateModuleInfo(const std::string& narrowId);
    bool RegisterModuleRecord(const ModuleRegistration& record);
    bool RegisterDspModuleRecord(const DspModuleRegistration& record);
    bool RegisterGuiModule(GuiModuleInfoCallback infoCallback, GuiPinCallback pinCallback, GuiObjectFactory guiFactory);
    Module_Info* LookupModuleInfo(const CString& id) const;
    bool IsRegistered(const std::string& narrowId) const;
    CUG* CreateDocObject(const CString& id) const;

    // Reads module type records until a null object; new IDs become entries,
    // known IDs go to the surplus list.
    void ReadProjectModuleInfos(CArchive& ar);
    // Takes one type record read from a project: a new ID becomes an entry,
    // a known one goes to the surplus list; a record held already stays.
    void AdoptProjectModuleInfo(Module_Info* record);
    void DeleteSurplusModuleInfos();
    // Whether the record is an entry or waits in the surplus list.
    bool Holds(const Module_Info* record) const;
    // A record read from a project for a type already registered: deleted
    // at the end of the read.
    bool IsSurplus(const Module_Info* record) const;
    size_t SurplusCount() const { return surplus_.size(); }

    bool IsInitialised() const { return initialised_; }
    void SetInitialised() { initialised_ = true; }

    void InitFileTypes(const CString& folder);
    FileTypeRecord* FindOrAddFileType(const CString& extension);
    const std::vector<FileTypeRecord>& FileTypes() const { return fileTypes_; }
    std::vector<CString>& FileList() { return fileList_; }

    // Registers one file met among a project's embedded files (or given by a
    // tool): a module library ("vnm", "vnp") adds its module types, a
    // project file ("vn1") or plug-in library ("dll", "so") is noted in the
    // file list as group + "\" + name, with the path it was given; other
    // files are ignored. A module whose ID
    // another library file already registered shows "Module FOUND TWICE!,
    // only one loaded\n%s\n%s" (this path, the other one) and is dropped
    // whole; any other refusal is told once.
    void RegisterModuleFile(const CString& group, const CString& name, const CString& path);

    // The path a file-list entry was registered with; empty for an entry
    // that RegisterModuleFile did not make.
    CString GetFilePath(const CString& entry) const;

    size_t Count() const { return modules_.size(); }
    // Every entry in key order (for the project writer and tests).
    std::vector<Module_Info*> Entries() const;

private:
    ModuleRegistry() = default;
    // Enters a module library's record, or drops it whole (step e of the
    // file registration).
    void EnterLibraryModule(std::unique_ptr<Module_Info> record, const CString& path);

    std::vector<CString> fileList_;
    std::map<std::u16string, CString> filePaths_;
    bool initialised_ = false;
    std::vector<FileTypeRecord> fileTypes_;
    std::map<std::string, std::unique_ptr<Module_Info>> modules_;
    std::vector<Module_Info*> surplus_;
};

// Shorthand used by the document model.
Module_Info* LookupModuleInfo(const CString& id);
