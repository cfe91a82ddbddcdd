/*
 * Connects a plug-in's user interface with the module it belongs to. AttachPlugin fetches the
 * plug-in's two interfaces; pin values, messages from the processing part, menu, paint and mouse
 * calls go out through them inside Guarded. The plug-in calls back through the nested
 * UserInterfaceHost and CompositedHost, which work on the state of owner_. CreateGuiPins has to
 * run before BindStoredGuiPins, which needs a module and binds only pins that already exist.
 */
#include "gui/MpGuiHost.h"

#include <cstdlib>

#include "document/CUG.h"
#include "document/CUG2.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "document/NotificationCodes.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "parameters/CPatchManager.h"
#include "parameters/DspMessage.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPinTypes.h"
#include "parameters/PatchParameter_base.h"
#include "platform/mfc/CFile.h"
#include "registry/ModuleFileNames.h"
#include "registry/Module_Info3.h"
#include "registry/PluginText.h"
#include "registry/ProtectedFile.h"

namespace {

// Largest data block one message to the processing part carries.
constexpr int32_t kMaxMessageBytes = 1 << 20;

// Swallows any C++ exception of the call, so none from the plug-in reaches the program. Results
// the call did not write keep the values set before it, so callers initialise them first.
template <class Call>
void Guarded(Call call) noexcept
{
    try {
        call();
    } catch (...) {}
}

// max_chars is the room in out, and a missing or empty buffer is refused before anything is
// written.
int32_t CopyText(std::u16string_view text, int32_t max_chars, char16_t* out) noexcept
{
    if (!out || max_chars <= 0) return vnmp::MP_FAIL;
    plugin_text::CopyWide(text, out, static_cast<size_t>(max_chars));
    return vnmp::MP_OK;
}

// Null when the plug-in refuses or throws. Interface must be the type that iid names, since the
// void pointer is cast without a check. The reference obtained is given back by ReleaseInterfaces.
template <class Interface>
Interface* Query(vnmp::IMpUnknown* plugin, const vnmp::MpGuid& iid) noexcept
{
    void* found = nullptr;
    Guarded([&] {
        if (plugin->QueryInterface(&iid, &found) != vnmp::MP_OK) found = nullptr;
    });
    return static_cast<Interface*>(found);
}

}  // namespace

MpGuiHost::MpGuiHost(Module_Info3* type) : type_(type) {}

MpGuiHost::~MpGuiHost()
{
    ReleaseInterfaces();
}

void MpGuiHost::ReleaseInterfaces() noexcept
{
    // Each release has its own guard, so a throw in the first does not skip the second. The
    // pointers are then cleared, which makes a repeated call harmless.
    if (ui_) Guarded([&] { ui_->Release(); });
    if (graphics_) Guarded([&] { graphics_->Release(); });
    ui_ = nullptr;
    graphics_ = nullptr;
}

// A plug-in may offer just one of the two interfaces; the other pointer stays null, and the
// forwarding methods test for that.
void MpGuiHost::AttachPlugin(vnmp::IMpUnknown* plugin)
{
    if (!plugin) return;
    ui_ = Query<vnmp::IMpUserInterface>(plugin, vnmp::IID_MP_GUI_PLUGIN);
    graphics_ = Query<vnmp::IMpGraphicsComposited>(plugin, vnmp::IID_MP_GRAPHICS_COMPOSITED);
}

void MpGuiHost::SetModule(CUG* module)
{
    CUG* old = module_;
    // Stored before OnModuleSet runs, so the handler already finds the new module in module_ and
    // gets the old one as an argument.
    module_ = module;
    OnModuleSet(old, module);
}

void MpGuiHost::CreateGuiPins()
{
    if (!type_) return;
    for (const auto& [id, description] : type_->GuiPins()) {
        const ClassFactory* factory = GetClassFactory(description->Datatype());
        // Skips datatypes without a factory and ids that already have a pin, so a second call adds
        // no duplicates.
        if (!factory || GetPin(id)) continue;
        const bool voices = (description->Flags() & IO_POLYPHONIC) != 0;
        IGuiPin* pin = factory->Create(description->Direction() == DR_OUT ? DR_OUT : DR_IN, voices);
        AddPin(id, pin, true);
        // Only pins derived from GuiPin accept an update delegate; it carries this host and the
        // pin's id.
        if (auto* updating = dynamic_cast<GuiPin*>(pin))
            updating->AddUpdateDelegate(new GuiPinUpdateDelegate_C(this, id));
    }
}

void MpGuiHost::BindStoredGuiPins()
{
    if (!type_ || !module_) return;
    CPatchManager* manager = module_->GetPatchManager();
    if (!manager) return;
    for (const auto& [id, description] : type_->GuiPins()) {
        IGuiPin* pin = GetPin(id);
        // Only inputs are bound, and either one of the two flags is enough.
        if (!pin || pin->GetDirection() != DR_IN || !(description->Flags() & (IO_PATCH_STORE | IO_DSP_AND_UI)))
            continue;
        PatchParameter_base* parameter = manager->FindParameter(module_, description->ParameterId());
        if (!parameter) continue;
        manager->GetGuiPatchAutomator()->BindParameterField(parameter->GetHandle(), description->ParameterField(), pin,
                                                            pin->IsArray());
    }
}

// Passes one voice of a pin's value to the plug-in. The value is set before the notification, so
// the plug-in finds it in place when told. The raw copy is freed outside the guard, and so also
// after a throw.
void MpGuiHost::OnGuiPinChange(int index, int voice)
{
    IGuiPin* pin = GetPin(index);
    if (!pin || !ui_) return;
    void* bytes = nullptr;
    int32_t size = 0;
    pin->GetValueRaw(bytes, size, voice);
    Guarded([&] {
        ui_->SetPin(index, voice, size, bytes);
        ui_->NotifyPin(index, voice);
    });
    std::free(bytes);
}

// True means that the notification is used up. SDK data is used up even when it comes from another
// sender or cannot be delivered, while a vanishing module only clears module_ and is passed on.
bool MpGuiHost::OnModuleNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_GONE) {
        if (module_ && sender == static_cast<Notifier*>(module_)) module_ = nullptr;
        return false;  // the panel object's own handling follows
    }
    if (code != NOTIFY_SDK_DATA) return false;
    if (!module_ || sender != static_cast<Notifier*>(module_) || !data || !ui_) return true;
    const auto* block = static_cast<const SdkDataBlock*>(data);
    Guarded([&] { ui_->ReceiveMessageFromAudio(block->id, block->size, block->bytes); });
    return true;
}

void MpGuiHost::OpenGui()
{
    if (ui_) Guarded([&] { ui_->Open(); });
    if (graphics_) Guarded([&] { graphics_->Open(); });
}

void MpGuiHost::CloseGui()
{
    // Only the graphics side is told; both interfaces stay held until ReleaseInterfaces.
    if (graphics_) Guarded([&] { graphics_->Close(); });
}

vnmp::MpSize MpGuiHost::MeasureGui(int32_t width, int32_t height)
{
    // Stays 0 x 0 without a graphics interface or when the plug-in throws before writing it.
    vnmp::MpSize size{0, 0};
    if (graphics_) Guarded([&] { graphics_->Measure(width, height, &size); });
    return size;
}

void MpGuiHost::ArrangeGui(const vnmp::MpRect& rect)
{
    // The interface takes top, bottom, left, right; swapped arguments would still compile.
    if (graphics_) Guarded([&] { graphics_->Arrange(rect.top, rect.bottom, rect.left, rect.right); });
}

void MpGuiHost::PaintGui(intptr_t device_context)
{
    if (graphics_) Guarded([&] { graphics_->Paint(device_context); });
}

void MpGuiHost::GuiLButtonDown(int32_t flags, int32_t x, int32_t y)
{
    if (graphics_) Guarded([&] { graphics_->OnLButtonDown(flags, x, y); });
}

void MpGuiHost::GuiLButtonUp(int32_t flags, int32_t x, int32_t y)
{
    if (graphics_) Guarded([&] { graphics_->OnLButtonUp(flags, x, y); });
}

void MpGuiHost::GuiMouseMove(int32_t flags, int32_t x, int32_t y)
{
    if (graphics_) Guarded([&] { graphics_->OnMouseMove(flags, x, y); });
}

void MpGuiHost::AddGuiMenuItems(std::vector<MpMenuItem>& items)
{
    if (!ui_) return;
    // Lets AddContextMenuItem add to the caller's list, but only during this call. It is cleared
    // after the guard, so no pointer to the list remains even if the plug-in throws.
    menu_ = &items;
    Guarded([&] { ui_->OnCreateContextMenu(); });
    menu_ = nullptr;
}

// Turns the program's command id back into the plug-in's own item id, undoing the offset added in
// AddContextMenuItem. A command in the range counts as handled even without a user interface.
bool MpGuiHost::OnGuiMenuCommand(int32_t command)
{
    if (command < kMpMenuCommandFirst || command > kMpMenuCommandLast) return false;
    if (ui_) Guarded([&] { ui_->OnContextMenu(command - kMpMenuCommandFirst); });
    return true;
}

// Both hosts answer their QueryInterface from here. The cast to the interface type comes before
// the conversion to void*, because the plug-in will read the pointer as that interface; a plain
// object address could differ from it.
void* MpGuiHost::FindHostInterface(const vnmp::MpGuid& iid)
{
    if (vnmp::GuidsEqual(iid, vnmp::IID_IMpUnknown) || vnmp::GuidsEqual(iid, vnmp::IID_IMpUserInterfaceHost))
        return static_cast<vnmp::IMpUserInterfaceHost*>(&ui_host_);
    if (vnmp::GuidsEqual(iid, vnmp::IID_COMPOSITED_GRAPHICS_HOST))
        return static_cast<vnmp::IVnGraphicsHostComposited*>(&composited_host_);
    return nullptr;
}

int32_t MpGuiHost::OnGetFontInfo(const std::u16string&, vnmp::MpFontInfo& info, intptr_t& font)
{
    // The outputs are filled although the answer is a failure, so a plug-in that ignores the
    // result reads defined values.
    info = vnmp::MpFontInfo{0, 0, -1, 0, 0};
    font = 0;
    return vnmp::MP_FAIL;
}

// ---------------------------------------------------------------- user-interface host

int32_t MpGuiHost::UserInterfaceHost::QueryInterface(const vnmp::MpGuid* iid, void** object)
{
    if (!object) return vnmp::MP_FAIL;
    *object = iid ? owner_.FindHostInterface(*iid) : nullptr;
    return *object ? vnmp::MP_OK : vnmp::MP_NOSUPPORT;
}

int32_t MpGuiHost::UserInterfaceHost::PinTransmit(int32_t pin_id, int32_t size, const void* bytes, int32_t voice)
{
    IGuiPin* pin = owner_.GetPin(pin_id);
    // The library's size and voice are checked before the pin reads a byte.
    if (!pin || voice < 0 || voice >= kGuiPinVoices || !RawSizeFits(pin->GetDatatype(), size) || (size > 0 && !bytes))
        return vnmp::MP_FAIL;
    // A null pointer gets this far only with size 0.
    pin->SetValueRaw(bytes, size, voice);
    return vnmp::MP_OK;
}

int32_t MpGuiHost::UserInterfaceHost::SendMessageToAudio(int32_t id, int32_t size, const void* bytes)
{
    // An empty message may come with a null pointer; a block of exactly kMaxMessageBytes still
    // passes.
    if (size < 0 || size > kMaxMessageBytes || (size > 0 && !bytes)) return vnmp::MP_FAIL;
    CUG* module = owner_.module_;
    ug_base* dsp = module ? module->GetDspModule() : nullptr;
    VnAudioMaster* master = dsp ? dsp->AudioMaster() : nullptr;
    // Without a running processing part the message is dropped, and the plug-in still gets MP_OK.
    if (!master || master->IsHalted()) return vnmp::MP_OK;
    try {
        DspMessage message;
        // The size goes ahead of the bytes, and an empty block ends after it.
        message.Int32(id).Int32(size);
        if (size > 0) message.Bytes(bytes, size);
        message.Post(master->GuiToDspQueue(), module->GetHandle(), "sdk");
    } catch (...) {
        return vnmp::MP_FAIL;
    }
    return vnmp::MP_OK;
}

// Without a module the handle is -1 and the call still succeeds.
int32_t MpGuiHost::UserInterfaceHost::GetHandle(int32_t* handle)
{
    if (!handle) return vnmp::MP_FAIL;
    *handle = owner_.module_ ? owner_.module_->GetHandle() : -1;
    return vnmp::MP_OK;
}

int32_t MpGuiHost::UserInterfaceHost::GetHostId(int32_t max_chars, char16_t* text)
{
    return CopyText(vnmp::kHostName, max_chars, text);
}

int32_t MpGuiHost::UserInterfaceHost::GetHostVersion(int32_t* version)
{
    if (!version) return vnmp::MP_FAIL;
    *version = vnmp::kHostVersion;
    return vnmp::MP_OK;
}

int32_t MpGuiHost::UserInterfaceHost::QueryAfterHostVersion(int32_t* answer)
{
    if (!answer) return vnmp::MP_FAIL;
    *answer = 0;
    return vnmp::MP_OK;
}

int32_t MpGuiHost::UserInterfaceHost::ResolveFilename(const char16_t* name, int32_t max_chars, char16_t* text)
{
    if (!text || max_chars <= 0) return vnmp::MP_FAIL;
    // Ended at once, so a failure below leaves an empty string instead of old buffer contents.
    text[0] = u'\0';
    if (!name) return vnmp::MP_FAIL;
    try {
        // The application's rule; without one behind the document, the rule
        // module libraries are found by.
        const CString plain(std::u16string(plugin_text::ReadWide(name)));
        CUG* module = owner_.module_;
        CVarnolaDocBase* document = module ? module->GetDocument() : nullptr;
        DocumentApp* app = document ? document->GetApp() : nullptr;
        const CString full = app ? app->ResolveFilename(plain, CString()) : ResolveModuleFileName(plain, CString());
        return CopyText(full.view(), max_chars, text);
    } catch (...) {
        text[0] = u'\0';
        return vnmp::MP_FAIL;
    }
}

int32_t MpGuiHost::UserInterfaceHost::AddContextMenuItem(const char16_t* text, int32_t id)
{
    // Works only while AddGuiMenuItems has a list open. The id limit keeps the shifted command
    // inside the program's range: id 0 becomes kMpMenuCommandFirst, and the highest id allowed
    // becomes kMpMenuCommandLast.
    if (!owner_.menu_ || !text || id < 0 || id > kMpMenuCommandLast - kMpMenuCommandFirst) return vnmp::MP_FAIL;
    try {
        owner_.menu_->push_back(MpMenuItem{std::u16string(plugin_text::ReadWide(text)), id + kMpMenuCommandFirst});
    } catch (...) {
        return vnmp::MP_FAIL;
    }
    return vnmp::MP_OK;
}

int32_t MpGuiHost::UserInterfaceHost::GetGuiPinCount(int32_t* count)
{
    if (!count) return vnmp::MP_FAIL;
    *count = owner_.GetPinCount();
    return vnmp::MP_OK;
}

// Gives the plug-in a new ProtectedFile that takes over the opened file; no pointer to it is kept
// here. The output is cleared first, so it is null after each failure that follows. Opening needs
// the application, so without a module or document it fails.
int32_t MpGuiHost::UserInterfaceHost::OpenProtectedFile(const char16_t* name, vnmp::IProtectedFile** file)
{
    if (!file) return vnmp::MP_FAIL;
    *file = nullptr;
    CUG* module = owner_.module_;
    CVarnolaDocBase* document = module ? module->GetDocument() : nullptr;
    DocumentApp* app = document ? document->GetApp() : nullptr;
    if (!name || !app) return vnmp::MP_FAIL;
    try {
        std::unique_ptr<CFile> opened = app->OpenReadFile(CString(std::u16string(plugin_text::ReadWide(name))), {});
        if (!opened) return vnmp::MP_FAIL;
        *file = new ProtectedFile(std::move(opened));
        return vnmp::MP_OK;
    } catch (...) {
        return vnmp::MP_FAIL;
    }
}

// ---------------------------------------------------------------- composited graphics host

int32_t MpGuiHost::CompositedHost::QueryInterface(const vnmp::MpGuid* iid, void** object)
{
    // Shares the other host's answer, so the plug-in finds the same interfaces from either one.
    return owner_.ui_host_.QueryInterface(iid, object);
}

int32_t MpGuiHost::CompositedHost::SetCapture()
{
    owner_.OnSetCapture();
    return vnmp::MP_OK;
}

int32_t MpGuiHost::CompositedHost::GetCapture(int32_t* captured)
{
    if (!captured) return vnmp::MP_FAIL;
    *captured = owner_.HoldsCapture() ? 1 : 0;
    return vnmp::MP_OK;
}

int32_t MpGuiHost::CompositedHost::ReleaseCapture()
{
    owner_.OnReleaseCapture();
    return vnmp::MP_OK;
}

int32_t MpGuiHost::CompositedHost::InvalidateRect(const vnmp::MpRect* rect)
{
    owner_.OnInvalidate(rect);
    return vnmp::MP_OK;
}

int32_t MpGuiHost::CompositedHost::MapPoint(vnmp::MpPoint* point)
{
    if (!point) return vnmp::MP_FAIL;
    // Converts the plug-in's point in place.
    owner_.OnMapPoint(*point);
    return vnmp::MP_OK;
}

int32_t MpGuiHost::CompositedHost::GetFontInfo(const char16_t* style, vnmp::MpFontInfo* info, intptr_t* font)
{
    if (!style || !info || !font) return vnmp::MP_FAIL;
    // Lowers ASCII letters only, in a copy, so OnGetFontInfo can compare style names without
    // regard to their case; other characters stay as they are.
    std::u16string name(plugin_text::ReadWide(style));
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return owner_.OnGetFontInfo(name, *info, *font);
}
