// Registering the files a project carries: module libraries add their module
// types, project files and plug-in libraries join the file list.
#include <memory>
#include <string>

#include "platform/win/DynamicLibrary.h"
#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"
#include "registry/ModuleDrawingCalls.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info_Plugin.h"
#include "vn_sdk/ModuleInterface.h"

namespace sdk = vn::sdk;

namespace {

// More module types than any library holds: an index count beyond it is a
// list without end.
constexpr int kMaxModulesPerLibrary = 256;

// The lower-cased extension of a file name (after its last dot, within its
// last part); empty when it has none.
CString LowerExtension(const CString& name)
{
    const std::u16string& n = name.str();
    const auto separator = n.find_last_of(u"/\\");
    const auto dot = n.find_last_of(u'.');
    if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator)) return CString();
    CString extension(n.substr(dot + 1));
    extension.MakeLower();
    return extension;
}

// The ANSI code page of this platform is UTF-8.
std::string NarrowId(const CString& id)
{
    return id.ToUtf8();
}

CString WithoutExtension(const CString& name)
{
    const std::u16string& n = name.str();
    const auto separator = n.find_last_of(u"/\\");
    const auto dot = n.find_last_of(u'.');
    if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator)) return name;
    return CString(n.substr(0, dot));
}

}  // namespace

void ModuleRegistry::RegisterModuleFile(const CString& group, const CString& name, const CString& path)
{
    const CString extension = LowerExtension(name);
    // Hosted VST 2 plug-ins are ".so" files here, where others have ".dll".
    if (extension == u"vn1" || extension == u"dll" || extension == u"so") {
        const CString entry = group + CString(u"\\") + name;
        fileList_.push_back(entry);
        filePaths_[entry.str()] = path;
        return;
    }
    if (extension != u"vnp" && extension != u"vnm") return;

    vn::win::DynamicLibrary library;
    if (!library.Open(vn::win::ToOsPath(path.view()))) {
        CString text;
        text.Format(u"The module library \"%s\" cannot be loaded: %s.", path, library.Error());
        ReportModuleLibraryProblem(text);
        return;
    }
    BindDrawingCalls(library);
    // Second-generation module types come as records of the project.
    if (library.Symbol(sdk::kSecondGenerationExport)) return;

    const CString stem = WithoutExtension(name);
    auto get_properties = library.Find<sdk::GetModulePropertiesExport>(sdk::kGetModulePropertiesExport);
    if (!get_properties) {
        // The legacy entry: one module type.
        EnterLibraryModule(std::make_unique<Module_Info_Plugin>(path, stem, group, MI_STRUCTURE_VIEW, CString(),
                                                                static_cast<int>(modules_.size())),
                           path);
        return;
    }
    for (int index = 0;; ++index) {
        if (index >= kMaxModulesPerLibrary) {
            CString text;
            text.Format(u"The module library \"%s\" lists more than %d modules; the others are not loaded.", path,
                        kMaxModulesPerLibrary);
            ReportModuleLibraryProblem(text);
            break;
        }
        sdk::ModuleInfoRecord record;
        int32_t answer = 0;
        try {
            answer = get_properties(index, &record);
        } catch (...) {
            CString text;
            text.Format(u"The module library \"%s\" failed while it described its modules.", path);
            ReportModuleLibraryProblem(text);
            break;
        }
        if (answer == 0) break;
        EnterLibraryModule(std::make_unique<Module_Info_Plugin>(path, stem, group, MI_STRUCTURE_VIEW, CString(), index),
                           path);
    }
}

void ModuleRegistry::EnterLibraryModule(std::unique_ptr<Module_Info> record, const CString& path)
{
    // A module that could not be described was refused and told already;
    // nothing of it is entered.
    auto* plugin = static_cast<Module_Info_Plugin*>(record.get());
    if (!plugin->IsDescribed()) return;
    const CString id = record->GetId();
    auto [it, inserted] = modules_.try_emplace(NarrowId(id), nullptr);
    if (inserted) {
        it->second = std::move(record);
        return;
    }
    // The first record stays whole; the new one goes whole.
    if (auto* existing = dynamic_cast<Module_Info_Plugin*>(it->second.get())) {
        if (existing->GetFileName() != path) {
            CString text;
            text.Format(u"Module FOUND TWICE!, only one loaded\n%s\n%s", path, existing->GetFileName());
            vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK);
        }
        return;
    }
    CString text;
    text.Format(
        u"The module \"%s\" of the module library \"%s\" has the ID of a built-in module type and is not "
        u"loaded.",
        id, path);
    ReportModuleLibraryProblem(text);
}

CString ModuleRegistry::GetFilePath(const CString& entry) const
{
    const auto it = filePaths_.find(entry.str());
    return it == filePaths_.end() ? CString() : it->second;
}
