#pragma once
// The type record of one module of a first-generation module library: it
// loads the library, reads the module's properties and pins with an
// instance made for that, creates processing instances through either entry
// (makeModule, or the legacy main under the module-loading lock) and the
// panel part of a document module. Once an instance has been made the
// library stays loaded until the record goes. GUI thread.
#include <cstdint>

#include "platform/win/DynamicLibrary.h"
#include "registry/Module_Info.h"
#include "vn_sdk/ModuleInterface.h"

class PluginGuiHost;
class ug_plugin;

class Module_Info_Plugin : public Module_Info {
public:
    // Loads the library, reads the properties of module `module_index` (which
    // sets the real ID, name and flags), learns its pins and frees the
    // library again. unique_id and group stand until the properties replace
    // them; IsDescribed tells whether they did.
    Module_Info_Plugin(const CString& file_path, const CString& unique_id, const CString& group, int flags,
                       const CString& about, int module_index);
    ~Module_Info_Plugin() override;

    // A new processing wrapper with its instance, its flags ORed with the
    // type's processing flags; null when the library gives none.
    ug_base* CreateDspObject() override;
    CString GetAboutText() const override { return about_text_; }
    int GetPluginKind() const override { return 1; }

    // One processing instance and its wrapper (voice copies too); null when
    // the library refuses.
    ug_plugin* CreateDspPart();
    // The panel part for a document module; null when the library has none
    // or refuses. The block belongs to the library (GUI_CLOSE deletes it).
    vn::sdk::GuiEntryBlock* CreateGuiPart(PluginGuiHost* host);

    bool LoadDll();
    void FreeDll() noexcept;
    bool ReloadDll();

    CString GetFileName() const { return file_path_; }
    int GetModuleIndex() const { return module_index_; }
    int32_t GetDspFlags() const { return dsp_flags_; }
    int32_t GetSdkVersion() const { return sdk_version_; }
    bool HasCurrentEntry() const { return has_make_module_; }
    // True once the properties and the pins were read; otherwise Problem()
    // says why not.
    bool IsDescribed() const { return described_; }
    const CString& Problem() const { return problem_; }

    // The host callback given to makeModule for panel parts.
    static intptr_t GuiHostCallbackThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                         float opt) noexcept;

private:
    void ReadModuleProperties();
    // The type is not described; tell: the user is told why (once).
    void Refuse(const CString& problem, bool tell);
    // An instance was refused; already_told: the user knows why.
    void RefuseInstance(const CString& text, bool already_told);
    ug_plugin* CreateCurrentPart();
    ug_plugin* CreateLegacyPart();

    int32_t module_index_;
    CString file_path_;
    vn::win::DynamicLibrary library_;
    int32_t dsp_flags_ = 0;
    int32_t sdk_version_ = 0;
    CString about_text_;
    bool has_make_module_ = false;
    bool described_ = false;
    bool describing_ = false;
    CString problem_;
    CString refusal_;  // why the last instance was refused
    bool refusal_told_ = false;
    vn::sdk::GetModulePropertiesExport get_properties_ = nullptr;
    vn::sdk::MakeModuleExport make_module_ = nullptr;
    vn::sdk::LegacyMainExport legacy_main_ = nullptr;
};
