/*
 * Works out the plug-in's folders, resolves file names against them and serves the files a project
 * carries. EmbeddedFiles::Add accepts one load; when module writing is on, it moves everything
 * except mid, wav and sf2 files out of memory and into the data folder. OpenFile then tries the
 * disk first and the files still in memory second.
 */
#include "shell/PluginFiles.h"

#include "document/PathText.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win/DynamicLibrary.h"
#include "platform/win/Files.h"
#include "platform/win/StoredPath.h"
#include "registry/imbedded_file.h"

namespace {

CString FromPath(const std::filesystem::path& p)
{
    return CString(vn::win::FromOsPath(p));
}

}  // namespace

CString DataFolderFor(const std::filesystem::path& libraryPath)
{
    if (libraryPath.empty()) return CString();
    // A library at /plug/Synth.so gives /plug/Synth/.
    return FromPath(libraryPath.parent_path() / libraryPath.stem()) + CString(u"/");
}

CString GetPluginFolder()
{
    static const CString folder = [] {
        const std::filesystem::path own = vn::win::OwnLibraryPath();
        // An unknown library path gives an empty string rather than a lone "/", which would mean
        // the root folder.
        return own.empty() ? CString() : FromPath(own.parent_path()) + CString(u"/");
    }();
    return folder;
}

CString GetPluginDataFolder()
{
    static const CString folder = DataFolderFor(vn::win::OwnLibraryPath());
    return folder;
}

CString ResolveFilename(const CString& name, const CString& defaultExtension, const CString& dataFolder)
{
    CString full = name;
    if (GetExtension(name).GetLength() == 0) {
        if (defaultExtension.GetLength() == 0) return name;
        full = name + CString(u".") + defaultExtension;
    }
    // With default extension wav and data folder /plug/Synth/, "kick" becomes
    // /plug/Synth/kick.wav; an absolute name keeps its own folder.
    if (full.GetLength() == 0 || !vn::win::IsAbsoluteStoredPath(full.view())) full = dataFolder + full;
    return full;
}

CString SafeBareName(const CString& storedName)
{
    const auto bare = vn::win::EmbeddedFileName(storedName.view());
    // A name with no usable last part becomes empty, which Add treats as refused.
    return bare ? CString(*bare) : CString();
}

EmbeddedFiles::EmbeddedFiles(CString dataFolder) : data_folder_(std::move(dataFolder)) {}
EmbeddedFiles::~EmbeddedFiles() = default;

std::vector<CString> EmbeddedFiles::Add(std::vector<std::unique_ptr<imbedded_file>> files, bool writeModules,
                                        std::vector<CString>* refused)
{
    std::vector<CString> written;
    // An empty load returns before loaded_ is set, so a later load with files is still accepted.
    if (files.empty()) return written;
    if (loaded_) return written;  // a second load keeps the first load's files
    loaded_ = true;
    for (auto& f : files)
        if (f) files_.push_back(std::move(f));
    // Without writing, module files also stay in files_ and OpenFile can serve them from memory.
    if (!writeModules || data_folder_.GetLength() == 0) return written;

    const std::filesystem::path folder = vn::win::ToOsPath(data_folder_.view());
    std::filesystem::path own;
    bool prepared = false;
    // Only kept files advance the iterator here; the other branches take the next position from
    // erase.
    for (auto it = files_.begin(); it != files_.end();) {
        const CString extension = GetExtension((*it)->GetName());
        if (extension == u"mid" || extension == u"wav" || extension == u"sf2") {
            ++it;
            continue;
        }
        // The folder is created only when the first module file turns up, so a project with
        // samples alone leaves no empty folder behind.
        if (!prepared) {
            prepared = true;
            own = vn::win::OwnLibraryPath();
            vn::win::CreateFolders(folder);
        }
        // A stored name never leaves the data folder: only its last part is used.
        const CString bare = SafeBareName((*it)->GetName());
        if (bare.GetLength() == 0) {
            if (refused) refused->push_back((*it)->GetName());
            it = files_.erase(it);
            continue;
        }
        const std::filesystem::path target = folder / vn::win::ToOsPath(bare.view());
        // The write goes through a temporary file: a failed one leaves no
        // partial library that would look current next time, and nothing is
        // registered from it.
        if (vn::win::IsAtLeastAsNew(target, own) || vn::win::WriteWholeFile(target, (*it)->GetData()))
            written.push_back(FromPath(target));
        else if (refused)
            refused->push_back((*it)->GetName());
        // The file leaves memory whether it was written or refused; after this OpenFile can reach
        // it only on disk.
        it = files_.erase(it);
    }
    return written;
}

std::unique_ptr<CFile> EmbeddedFiles::OpenFile(const CString& name, const CString& defaultExtension,
                                               unsigned openFlags) const
{
    const CString full = ResolveFilename(name, defaultExtension, data_folder_);
    auto file = std::make_unique<CStdioFile>();
    if (file->Open(full, openFlags)) return file;
    // Folders are ignored on both sides: a request for "kick" with default wav finds a stored
    // drums/KICK.WAV. If two files share a bare name, the first one loaded wins.
    const CString bare = RemovePath(full);
    for (const auto& f : files_) {
        if (RemovePath(f->GetName()).CompareNoCase(bare.GetString()) != 0) continue;
        const auto data = f->GetData();
        // The memory file is built over the embedded file's bytes, so this object must outlive it.
        return std::make_unique<CMemFile>(const_cast<uint8_t*>(data.data()), static_cast<unsigned>(data.size()));
    }
    return nullptr;
}
