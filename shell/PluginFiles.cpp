#include "shell/PluginFiles.h"

#include <fstream>
#include <system_error>

#include "document/PathText.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win/DynamicLibrary.h"
#include "registry/imbedded_file.h"

namespace {

std::filesystem::path ToPath(const CString& text)
{
    std::string utf8 = text.ToUtf8();
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return std::filesystem::path(utf8);
}

CString FromPath(const std::filesystem::path& p) { return CString::FromUtf8(p.generic_string()); }

bool IsAbsolute(const CString& name)
{
    const std::u16string_view v = name.view();
    if (!v.empty() && (v[0] == u'/' || v[0] == u'\\')) return true;
    return v.size() >= 2 && v[1] == u':';
}

}  // namespace

CString DataFolderFor(const std::filesystem::path& libraryPath)
{
    if (libraryPath.empty()) return CString();
    return FromPath(libraryPath.parent_path() / libraryPath.stem()) + CString(u"/");
}

CString GetPluginFolder()
{
    static const CString folder = [] {
        const std::filesystem::path own = vn::win::OwnLibraryPath();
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
    if (full.GetLength() == 0 || !IsAbsolute(full)) full = dataFolder + full;
    return full;
}

CString SafeBareName(const CString& storedName)
{
    const CString bare = RemovePath(storedName);
    if (bare.GetLength() == 0 || bare == u"." || bare == u"..") return CString();
    return bare;
}

EmbeddedFiles::EmbeddedFiles(CString dataFolder) : data_folder_(std::move(dataFolder)) {}
EmbeddedFiles::~EmbeddedFiles() = default;

std::vector<CString> EmbeddedFiles::Add(std::vector<std::unique_ptr<imbedded_file>> files, bool writeModules,
                                        std::vector<CString>* refused)
{
    std::vector<CString> written;
    if (files.empty()) return written;
    if (loaded_) return written;  // a second load keeps the first load's files
    loaded_ = true;
    for (auto& f : files)
        if (f) files_.push_back(std::move(f));
    if (!writeModules || data_folder_.GetLength() == 0) return written;

    std::error_code ec;
    const std::filesystem::path folder = ToPath(data_folder_);
    std::filesystem::file_time_type plugin_time{};
    bool prepared = false;
    for (auto it = files_.begin(); it != files_.end();) {
        const CString extension = GetExtension((*it)->GetName());
        if (extension == u"mid" || extension == u"wav" || extension == u"sf2") {
            ++it;
            continue;
        }
        if (!prepared) {
            prepared = true;
            const std::filesystem::path own = vn::win::OwnLibraryPath();
            plugin_time = std::filesystem::last_write_time(own, ec);
            std::filesystem::create_directories(folder, ec);
        }
        // A stored name never leaves the data folder: only its last part is used.
        const CString bare = SafeBareName((*it)->GetName());
        if (bare.GetLength() == 0) {
            if (refused) refused->push_back((*it)->GetName());
            it = files_.erase(it);
            continue;
        }
        const std::filesystem::path target = folder / ToPath(bare);
        const auto existing = std::filesystem::last_write_time(target, ec);
        const bool current = !ec && existing >= plugin_time;
        if (!current) {
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            const auto data = (*it)->GetData();
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            if (!out && refused) refused->push_back((*it)->GetName());
        }
        written.push_back(FromPath(target));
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
    const CString bare = RemovePath(full);
    for (const auto& f : files_) {
        if (RemovePath(f->GetName()).CompareNoCase(bare.GetString()) != 0) continue;
        const auto data = f->GetData();
        return std::make_unique<CMemFile>(const_cast<uint8_t*>(data.data()), static_cast<unsigned>(data.size()));
    }
    return nullptr;
}
