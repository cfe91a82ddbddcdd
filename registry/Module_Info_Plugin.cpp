/*
 * Loads a module library, describes one of its modules and makes processing and panel parts from
 * it. The constructor opens the library, makes a temporary processing part to read the ID, flags
 * and pins, and closes the library again. Later requests for a processing object or panel part
 * reopen it and leave it open. Processing parts come from makeModule when it is exported,
 * otherwise from the legacy main. Each block from a library is checked for its magic number before
 * it is used, and the reason for a refusal is kept so that it is told once.
 */
#include "registry/Module_Info_Plugin.h"

#include <memory>
#include <mutex>

#include "platform/win/StoredPath.h"
#include "registry/DocumentFactories.h"
#include "registry/ModuleDrawingCalls.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/PluginGuiHost.h"
#include "registry/PluginText.h"
#include "registry/ug_plugin.h"

namespace sdk = vn::sdk;

namespace {

// One legacy construction at a time per process (host calls made inside
// main find their wrapper through a slot that this lock guards). Made on
// first use, before any library is loaded.
std::mutex& ModuleLoadingLock()
{
    static std::mutex lock;
    return lock;
}

// What a library may set of the type's flags: not the kinds the engine makes
// itself (IO modules, note sources, own containers).
constexpr int32_t kLibraryModuleFlags = MI_CONTAINER_BIT0 | MI_CONTAINER_BIT1 | MI_UNUSED_BIT3 | MI_PANEL_GUI |
                                        MI_STRUCTURE_VIEW | MI_NO_GRAPHICS | MI_NO_PANEL_FRAME;
// What a library may set of its processing objects' flags: the voice barrier
// (the published one), polyphony and never being suspended.
constexpr int32_t kLibraryProcessingFlags = sdk::kProcessingFlagBarrier | UGF_POLYPHONIC | UGF_NEVER_SUSPEND;

CString Narrow(const char* text)
{
    std::u16string wide;
    plugin_text::ToWide(plugin_text::ReadNarrow(text), false, wide);
    return CString(wide);
}

CString TextOfBuffer(const char (&buffer)[sdk::kLegacyTextBytes])
{
    return Narrow(buffer);  // ReadNarrow stops at the first zero; the buffer ends with one
}

}  // namespace

// The given ID and flags stand until ReadModuleProperties replaces them. When loading fails,
// LoadDll has already reported it, so Refuse only records the problem. The factory for modules
// with a panel is chosen after reading, because has_make_module_ is known only once the library
// has been opened.
Module_Info_Plugin::Module_Info_Plugin(const CString& file_path, const CString& unique_id, const CString& group,
                                       int flags, const CString& about, int module_index)
    : Module_Info(unique_id, 0, 0, GetDefaultDocumentFactories().plugin, &ug_plugin::CreateInstance, flags),
      module_index_(module_index),
      file_path_(file_path),
      about_text_(about)
{
    SetGroupText(group);
    if (LoadDll()) {
        ReadModuleProperties();
        if (has_make_module_ && GetDefaultDocumentFactories().plugin_with_gui)
            SetDocumentFactory(GetDefaultDocumentFactories().plugin_with_gui);
    } else {
        Refuse(CString(u"it cannot be loaded"), false);
    }
    FreeDll();
}

Module_Info_Plugin::~Module_Info_Plugin()
{
    // The descriptions go before the library that listed them.
    ClearPinsAndParameters();
    FreeDll();
}

bool Module_Info_Plugin::LoadDll()
{
    // Makes repeated calls cheap, so each method that needs the library can simply call this
    // first.
    if (library_.IsOpen()) return true;
    if (!library_.Open(vn::win::ToOsPath(file_path_.view()))) {
        CString text;
        text.Format(u"Can't load VN Plugin:%s. File: %s.", library_.Error(), file_path_);
        ReportModuleLibraryProblem(text);
        return false;
    }
    BindDrawingCalls(library_);
    // A missing export does not fail the load. The pointer stays null, and the methods that need
    // it choose another route or report it.
    get_properties_ = library_.Find<sdk::GetModulePropertiesExport>(sdk::kGetModulePropertiesExport);
    make_module_ = library_.Find<sdk::MakeModuleExport>(sdk::kMakeModuleExport);
    legacy_main_ = library_.Find<sdk::LegacyMainExport>(sdk::kLegacyMainExport);
    has_make_module_ = make_module_ != nullptr;
    return true;
}

// The entry pointers lead into the library's code, so they are cleared with it; instances made
// from it must be gone by then too. has_make_module_ is kept, which lets HasCurrentEntry answer
// while the library is closed.
void Module_Info_Plugin::FreeDll() noexcept
{
    library_.Close();
    get_properties_ = nullptr;
    make_module_ = nullptr;
    legacy_main_ = nullptr;
}

bool Module_Info_Plugin::ReloadDll()
{
    FreeDll();
    return LoadDll();
}

// Takes back whatever was learned of the pins, but leaves an ID or name already read. Pass tell as
// false when the user has been shown the reason before.
void Module_Info_Plugin::Refuse(const CString& problem, bool tell)
{
    problem_ = problem;
    described_ = false;
    ClearPinsAndParameters();
    dspPinsKnown_ = false;
    if (!tell) return;
    CString text;
    text.Format(u"The module %d of the module library \"%s\" is not loaded: %s.", module_index_, file_path_, problem);
    ReportModuleLibraryProblem(text);
}

// Asks in order of preference: the properties export, then the same record through the instance's
// dispatcher, then separate name and ID requests. A null unique_id in the record means that the
// step before gave no answer.
void Module_Info_Plugin::ReadModuleProperties()
{
    if (!LoadDll()) return;
    sdk::ModuleInfoRecord record;
    if (get_properties_) {
        try {
            get_properties_(module_index_, &record);
        } catch (...) {
            Refuse(CString(u"it failed while describing the module"), true);
            return;
        }
        sdk_version_ = record.sdk_version;
        SetNameText(Narrow(record.name));
    }
    ClearPinsAndParameters();
    dspPinsKnown_ = false;
    // While this is set, RefuseInstance stays silent and only stores the reason, so the Refuse
    // call below tells it once. If the reason was shown already, as for a missing legacy main,
    // refusal_told_ suppresses the second message.
    describing_ = true;
    std::unique_ptr<ug_plugin> wrapper(CreateDspPart());
    describing_ = false;
    if (!wrapper) {
        Refuse(refusal_.IsEmpty() ? CString(u"it makes no processing part") : refusal_, !refusal_told_);
        return;
    }
    if (!record.unique_id) wrapper->CallDispatcher(sdk::DSP_GET_MODULE_PROPERTIES, 0, 0, &record);
    if (record.unique_id) {
        SetNameText(Narrow(record.name));
        id_ = Narrow(record.unique_id);
        about_text_ = Narrow(record.about);
        // The masks keep a library from claiming flags reserved for the engine. Zero module flags
        // leave those given to the constructor, and MI_PINS_FROM_DSP survives a replacement
        // because the library's mask does not cover it.
        dsp_flags_ |= record.processing_flags & kLibraryProcessingFlags;
        if (record.module_flags != 0)
            flags_ = (record.module_flags & kLibraryModuleFlags) | (flags_ & MI_PINS_FROM_DSP);
    } else {
        // Both answers go into one buffer: a name longer than the ID leaves
        // its tail behind the ID's terminator, and the ID alone is read.
        char buffer[sdk::kLegacyTextBytes] = {};
        wrapper->CallDispatcher(sdk::DSP_GET_NAME, 0, 0, buffer);
        buffer[sdk::kLegacyTextBytes - 1] = '\0';
        SetNameText(TextOfBuffer(buffer));
        wrapper->CallDispatcher(sdk::DSP_GET_ID, 0, 0, buffer);
        buffer[sdk::kLegacyTextBytes - 1] = '\0';
        id_ = TextOfBuffer(buffer);
        about_text_ = id_;
    }
    if (id_.IsEmpty()) {
        Refuse(CString(u"it gives its module no ID"), true);
        return;
    }
    // The version and the pin problem must be asked for before ScanDspPins, which takes the
    // wrapper over and deletes it.
    if (sdk_version_ == 0) sdk_version_ = static_cast<int32_t>(wrapper->CallDispatcher(sdk::DSP_GET_SDK_VERSION));
    const CString problem = wrapper->PinProblem();
    if (!problem.IsEmpty()) {
        Refuse(problem, true);
        return;
    }
    ScanDspPins(wrapper.release());
    dspPinsKnown_ = true;
    described_ = true;
}

// Adds the type's processing flags, which CreateDspPart alone does not.
ug_base* Module_Info_Plugin::CreateDspObject()
{
    if (!LoadDll()) return nullptr;
    ug_plugin* wrapper = CreateDspPart();
    if (wrapper) wrapper->flags |= static_cast<uint32_t>(dsp_flags_);
    return wrapper;
}

// Expects an open library and does not load it. The last refusal is wiped first, so the reason
// read afterwards belongs to this attempt.
ug_plugin* Module_Info_Plugin::CreateDspPart()
{
    if (!library_.IsOpen()) return nullptr;
    refusal_ = CString();
    refusal_told_ = false;
    return make_module_ ? CreateCurrentPart() : CreateLegacyPart();
}

void Module_Info_Plugin::RefuseInstance(const CString& text, bool already_told)
{
    refusal_ = text;
    refusal_told_ = already_told;
    // While describing, the refusal of the type says it once.
    if (!describing_ && !already_told) {
        CString full;
        full.Format(u"The module \"%s\" of the module library \"%s\" is not run: %s.", id_, file_path_, text);
        ReportModuleLibraryProblem(full);
    }
}

ug_plugin* Module_Info_Plugin::CreateCurrentPart()
{
    // The wrapper exists before the call because its address is given to the library as the host
    // pointer. On every refusal the unique_ptr deletes it; on success the caller owns it.
    auto wrapper = std::make_unique<ug_plugin2>(this);
    void* block = nullptr;
    try {
        block = make_module_(module_index_, sdk::kProcessingPart, &ug_plugin2::HostCallbackThunk, wrapper.get());
    } catch (...) {
        RefuseInstance(CString(u"it failed while making its processing part"), false);
        return nullptr;
    }
    if (!block || static_cast<sdk::ModuleEntryBlock*>(block)->magic != sdk::kProcessingMagic) {
        // What the library made, if anything, is its own: nothing here may
        // call into a block it does not recognise.
        RefuseInstance(CString(block ? u"its processing part has a wrong entry block" : u"it makes no processing part"),
                       false);
        return nullptr;
    }
    wrapper->AcceptBlock(static_cast<sdk::ModuleEntryBlock*>(block));
    return wrapper.release();
}

ug_plugin* Module_Info_Plugin::CreateLegacyPart()
{
    if (!legacy_main_) {
        CString text;
        text.Format(u"Can't load VN Plugin. (doesn't export 'makeModule()' or 'MP_GetFactory()' function). (%s).",
                    file_path_);
        ReportModuleLibraryProblem(text);
        RefuseInstance(text, true);
        return nullptr;
    }
    auto wrapper = std::make_unique<ug_plugin>(this);
    void* block = nullptr;
    {
        // The legacy main receives only a callback, no wrapper pointer, so the wrapper is
        // announced through a shared slot. Setting, calling and clearing stay under one lock, and
        // the catch inside makes sure the slot is cleared even when main throws.
        std::lock_guard<std::mutex> lock(ModuleLoadingLock());
        ug_plugin::SetBeingCreated(wrapper.get());
        try {
            block = legacy_main_(&ug_plugin::LegacyHostCallbackThunk);
        } catch (...) {
            block = nullptr;
        }
        ug_plugin::SetBeingCreated(nullptr);
    }
    if (!block || static_cast<sdk::LegacyEntryBlock*>(block)->magic != sdk::kProcessingMagic) {
        RefuseInstance(CString(block ? u"its module has a wrong entry block" : u"its main makes no module"), false);
        return nullptr;
    }
    wrapper->AcceptLegacyBlock(static_cast<sdk::LegacyEntryBlock*>(block));
    return wrapper.release();
}

sdk::GuiEntryBlock* Module_Info_Plugin::CreateGuiPart(PluginGuiHost* host)
{
    if (!host || !LoadDll()) return nullptr;
    // Panel parts exist only through makeModule; the legacy main offers no way to ask for one.
    if (!make_module_) {
        CString text;
        text.Format(u"Can't load VN Plugin. (doesn't export 'makeModule()' function). (%s).", file_path_);
        ReportModuleLibraryProblem(text);
        return nullptr;
    }
    void* block = nullptr;
    try {
        block = make_module_(module_index_, sdk::kGuiPart, &GuiHostCallbackThunk, host);
    } catch (...) {
        RefuseInstance(CString(u"it failed while making its panel part"), false);
        return nullptr;
    }
    if (!block) return nullptr;  // a module without a panel part
    if (static_cast<sdk::GuiEntryBlock*>(block)->magic != sdk::kGuiMagic) {
        RefuseInstance(CString(u"its panel part has a wrong entry block"), false);
        return nullptr;
    }
    return static_cast<sdk::GuiEntryBlock*>(block);
}

// Finds the panel host through the block's host field and forwards the call. It answers 0 without
// a block, or while the block has no host yet. The field must hold a PluginGuiHost pointer, since
// the cast from void* checks nothing.
intptr_t Module_Info_Plugin::GuiHostCallbackThunk(void* block, int32_t opcode, intptr_t index, intptr_t value,
                                                  void* pointer, float opt) noexcept
{
    if (!block) return 0;
    auto* host = static_cast<PluginGuiHost*>(static_cast<sdk::GuiEntryBlock*>(block)->host);
    return host ? host->GuiHostCallback(block, opcode, index, value, pointer, opt) : 0;
}
