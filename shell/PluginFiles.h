#pragma once
// Where the plug-in finds and keeps its files: its own folder, its data
// folder (the folder of the library plus the library's name without its
// extension), names resolved against the data folder, and the files that a
// project carries inside it. Paths given to the system use "/".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/text/CString.h"

class CFile;
class imbedded_file;

// The folder of the plug-in library, ending with "/"; cached for the process.
CString GetPluginFolder();
// The plug-in folder, the library's name without its extension, then "/".
CString GetPluginDataFolder();
// As GetPluginDataFolder, for a library at `libraryPath` (tests).
CString DataFolderFor(const std::filesystem::path& libraryPath);

// name with the default extension when it has none (an empty default leaves
// a name without extension unchanged and adds no folder); a relative result
// is placed in the data folder.
CString ResolveFilename(const CString& name, const CString& defaultExtension, const CString& dataFolder);

// The part of a stored name after its last separator of either kind; empty
// for a name that cannot be a file name in a folder ("", ".", "..").
CString SafeBareName(const CString& storedName);

// Files carried by the project. Module libraries are written into the data
// folder (once per process); samples, SoundFonts and MIDI files stay in
// memory and are opened from there when they are not on disk.
class EmbeddedFiles {
public:
    explicit EmbeddedFiles(CString dataFolder);
    ~EmbeddedFiles();
    EmbeddedFiles(const EmbeddedFiles&) = delete;
    EmbeddedFiles& operator=(const EmbeddedFiles&) = delete;

    // Takes the files of one project load. A second load keeps the files of
    // the first. `writeModules`: module libraries go to the data folder
    // (false once the module registry has been initialised). Answers the
    // full paths of the files now in the data folder (written, or a copy at
    // least as new); a file whose name is unsafe or whose write failed is
    // refused and named in `refused`.
    std::vector<CString> Add(std::vector<std::unique_ptr<imbedded_file>> files, bool writeModules,
                             std::vector<CString>* refused = nullptr);

    // The file on disk, else an embedded one with the same bare name (any
    // case) as a read-only memory file; null when neither exists.
    std::unique_ptr<CFile> OpenFile(const CString& name, const CString& defaultExtension, unsigned openFlags) const;

    size_t InMemoryCount() const { return files_.size(); }
    bool IsLoaded() const { return loaded_; }
    const CString& DataFolder() const { return data_folder_; }

private:
    CString data_folder_;
    std::vector<std::unique_ptr<imbedded_file>> files_;
    bool loaded_ = false;
};
