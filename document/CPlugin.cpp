/*
 * Ties document modules to plug-in libraries: a stored ID is resolved to a registered type, and
 * CPlugin2 also runs the library's panel part. Attach creates that part once and keeps it in gui_
 * until the destructor closes it. Document events go out through CallGuiDispatcher, and the
 * library's requests come in through GuiHostCallback, which hands pin and host requests to
 * PinCall, HostCall and PinText. Data blocks travel between the panel and the DSP side as "sdk"
 * messages holding an id, a size and the bytes. Pins are named to the library by their position in
 * the module.
 */
#include "document/CPlugin.h"

#include <vector>

#include "document/CContainer.h"
#include "document/CPlugSdk2Dynamic.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "document/DocumentCodes.h"
#include "document/GuiPinAccess.h"
#include "document/NotificationCodes.h"
#include "document/PanelRect.h"
#include "document/ProjectFileVersion.h"
#include "engine/FourCharCode.h"
#include "engine/VnAudioMaster.h"
#include "engine/my_input_stream.h"
#include "engine/ug_base.h"
#include "parameters/DspMessage.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info_Plugin.h"
#include "registry/PluginText.h"

namespace sdk = vn::sdk;

namespace {
// Files before this version stored the module ID after the CUG part.
constexpr int32_t kModuleIdVersion = 111000;
// Largest data block the panel part may send in one call.
constexpr intptr_t kMaxGuiDataBytes = 1 << 20;
}  // namespace

IMPLEMENT_SERIAL(CPlugin, CUG, 1)
IMPLEMENT_SERIAL(CPlugin2, CPlugin, 1)

CPlugin::CPlugin(Module_Info* type) : CUG(type)
{
    if (type) module_id_ = type->GetId();
}

void CPlugin::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    // At version 110999 the ID still follows here and is read; from 111000 on, reading it would
    // consume bytes that belong to whatever comes next in the archive.
    if (ar.IsStoring() || GetProjectFileVersion() >= kModuleIdVersion) return;
    CString id;
    ar >> id;
    SetModuleId(id);
}

void CPlugin::SetModuleId(const CString& id)
{
    // The ID is kept even when no type matches, while type_ falls back to the "Plugin" entry. If
    // that lookup fails too, type_ is null, so its users test it first.
    module_id_ = id;
    Module_Info* type = LookupModuleInfo(id.view());
    if (!type) type = LookupModuleInfo(u"Plugin");
    type_ = type;
}

bool CPlugin::IsDisabled()
{
    if (type_ && !type_->PinsKnown()) return true;
    return CUG::IsDisabled();
}

CPlugin2::~CPlugin2()
{
    // The close call has to come before gui_ is cleared, since CallGuiDispatcher does nothing
    // without it.
    if (gui_) CallGuiDispatcher(sdk::GUI_CLOSE);
    gui_ = nullptr;
}

void CPlugin2::Serialize(CArchive& ar)
{
    CPlugin::Serialize(ar);
    SerializePanelRect(ar, panel_rect_);
}

void CPlugin2::Attach(bool loaded)
{
    CPlugin::Attach(loaded);
    // A second Attach stops here, so one panel part gets a single GUI_OPEN.
    if (gui_) return;
    auto* type = dynamic_cast<Module_Info_Plugin*>(type_);
    if (!type || !type->IsDescribed()) return;
    gui_ = type->CreateGuiPart(this);
    // The index tells the library whether the module came from a file (1) or is new (0). gui_ is
    // set by now, so calls the library makes while opening are matched against its own block.
    if (gui_) CallGuiDispatcher(sdk::GUI_OPEN, loaded ? 1 : 0);
}

DocRect CPlugin2::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CPlugin::GetRect(viewKind);
}

void CPlugin2::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CPlugin::SetRect(viewKind, rect);
        return;
    }
    SetPanelRect(*this, panel_rect_, rect);
}

void CPlugin2::ReceiveMessage(int id, my_input_stream& stream)
{
    CPlugin::ReceiveMessage(id, stream);
    if (id != MakeFourCC("sdk")) return;
    int32_t data_id = 0, size = 0;
    stream >> data_id >> size;
    // The size is checked against what is left in the stream before the vector is allocated: a
    // size of 8 with 5 bytes remaining drops the message. A size of 0 is still delivered, as a
    // message without data.
    if (stream.Failed() || size < 0 || size > stream.Remaining()) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !stream.Read(bytes.data(), size)) return;
    CallGuiDispatcher(sdk::GUI_DSP_DATA, size, data_id, bytes.data());
}

bool CPlugin2::OnIdle()
{
    return gui_ && CallGuiDispatcher(sdk::GUI_IDLE) != 0;
}

// Yields 0 when there is no panel part, no dispatcher or an exception, so a caller can't tell
// these from a library that answered 0.
intptr_t CPlugin2::CallGuiDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt) noexcept
{
    if (!gui_ || !gui_->dispatcher) return 0;
    try {
        return gui_->dispatcher(gui_, opcode, index, value, pointer, opt);
    } catch (...) {
        return 0;  // nothing of the library's reaches the document
    }
}

void CPlugin2::SendDspData(intptr_t size, intptr_t id, const void* bytes) noexcept
{
    // A block of exactly 1048576 bytes still passes; one byte more is dropped without notice. The
    // limit also keeps the cast of the size to 32 bits exact.
    if (size < 0 || size > kMaxGuiDataBytes || (size > 0 && !bytes) || !dsp_) return;
    VnAudioMaster* master = dsp_->AudioMaster();
    if (!master || master->IsHalted()) return;
    try {
        DspMessage message;
        // Id before size, the same order in which ReceiveMessage reads blocks coming the other
        // way.
        message.Int32(static_cast<int32_t>(id)).Int32(static_cast<int32_t>(size));
        if (size > 0) message.Bytes(bytes, static_cast<int32_t>(size));
        message.Post(master->GuiToDspQueue(), GetHandle(), "sdk");
    } catch (...) {}
}

intptr_t CPlugin2::PinText(int32_t opcode, intptr_t index, intptr_t value, void* pointer) noexcept
{
    IPlug* plug = index >= 0 && index < GetPlugCount() ? GetPlug(static_cast<int>(index)) : nullptr;
    if (!plug) return 0;
    try {
        const CString text = gui_pin_access::GetText(plug);
        if (opcode == sdk::GUIHOST_GET_PIN_TEXT) {
            // The returned pointer leads into text_buffer_, which the module owns, so it holds
            // only until the next narrow text request on this module, for whichever pin.
            plugin_text::ToNarrow(text.view(), false, text_buffer_);
            return reinterpret_cast<intptr_t>(text_buffer_.c_str());
        }
        // Without a buffer size the caller gets the room needed, in characters with the
        // terminator: "abc" gives 4. It can then call again with a buffer of that size.
        if (value <= 0) return static_cast<intptr_t>(text.GetLength()) + 1;
        plugin_text::CopyWide(text.view(), static_cast<char16_t*>(pointer), static_cast<size_t>(value));
        return 0;
    } catch (...) {
        return 0;
    }
}

IPlug* CPlugin2::PlugAt(intptr_t index)
{
    // The range is tested at full width before the cast; a 64-bit index of 4294967296 would
    // otherwise narrow to 0 and hit the first pin.
    return index >= 0 && index < GetPlugCount() ? GetPlug(static_cast<int>(index)) : nullptr;
}

int CPlugin2::PositionOf(IPlug* pin)
{
    for (int i = 0; i < GetPlugCount(); ++i)
        if (GetPlug(i) == pin) return i;
    return -1;
}

void CPlugin2::OnConnect(IPlug* pin)
{
    CPlugin::OnConnect(pin);
    if (const int position = PositionOf(pin); position >= 0) CallGuiDispatcher(sdk::GUI_PIN_CONNECTED, position);
}

void CPlugin2::OnDisconnect(IPlug* pin)
{
    CPlugin::OnDisconnect(pin);
    // The position is looked up after the base call, so a pin that is no longer in the module by
    // then is not reported.
    if (const int position = PositionOf(pin); position >= 0) CallGuiDispatcher(sdk::GUI_PIN_DISCONNECTED, position);
}

void CPlugin2::OnFeatureUpdate(generic_control* control)
{
    CPlugin::OnFeatureUpdate(control);
    // A null control ends the loop at once. Returning right after the call matters as well: the
    // library may add or remove pins while it handles the change, and the loop must not go on over
    // a changed list.
    for (int i = 0; control && i < GetPlugCount(); ++i) {
        if (GetPlug(i)->GetGuiControl() != control) continue;
        CallGuiDispatcher(sdk::GUI_PIN_CHANGED, i);
        return;
    }
}

void CPlugin2::OnFeatureEdited(generic_feature* feature)
{
    CPlugin::OnFeatureEdited(feature);
    // The same search as in OnFeatureUpdate, but keyed by the pin's variable instead of its
    // control.
    for (int i = 0; feature && i < GetPlugCount(); ++i) {
        if (GetPlug(i)->GetGuiVariable() != feature) continue;
        CallGuiDispatcher(sdk::GUI_PIN_CHANGED, i);
        return;
    }
}

namespace {
// GUIHOST_ADD_PIN's direction codes, seen from the panel part: its input is
// the document's output and the other way round; any other code makes an
// output shown only while it is wired.
constexpr intptr_t kPanelInput = 0;
constexpr intptr_t kPanelOutput = 1;
}  // namespace

// May throw; GuiHostCallback calls it inside its try block, which keeps exceptions away from the
// library.
intptr_t CPlugin2::PinCall(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    switch (opcode) {
    case sdk::GUIHOST_SET_PIN_TEXT: {
        IPlug* plug = PlugAt(index);
        if (!plug || !pointer) return 0;
        std::u16string text;
        plugin_text::ToWide(plugin_text::ReadNarrow(static_cast<const char*>(pointer)), false, text);
        gui_pin_access::SetText(plug, CString(text));
        return 0;
    }
    case sdk::GUIHOST_ADD_PIN: {
        std::u16string name;
        if (pointer) plugin_text::ToWide(plugin_text::ReadNarrow(static_cast<const char*>(pointer)), false, name);
        // Value 0 gives a DR_OUT pin and 1 a DR_IN pin, both shown; 2 gives a DR_OUT pin that is
        // minimised.
        const int direction = value == kPanelOutput ? DR_IN : DR_OUT;
        const bool minimised = value != kPanelInput && value != kPanelOutput;
        // For this request index carries the data type, not a pin position.
        CPlugSdk2Dynamic::Create(this, CString(name), static_cast<int>(index), direction, minimised);
        return 0;
    }
    case sdk::GUIHOST_GET_PIN_VALUE: {
        IPlug* plug = PlugAt(index);
        // Here 1 reports a missing pin and 0 success, unlike the other pin requests, which return
        // 0 either way.
        if (!plug) return 1;
        gui_pin_access::GetValue(plug, pointer);
        return 0;
    }
    case sdk::GUIHOST_SET_PIN_VALUE:
        gui_pin_access::SetValue(PlugAt(index), static_cast<int32_t>(value), opt);
        return 0;
    case sdk::GUIHOST_SET_PIN_EXTRA: {
        IPlug* plug = PlugAt(index);
        if (!plug || !pointer) return 0;
        std::u16string text;
        plugin_text::ToWide(plugin_text::ReadNarrow(static_cast<const char*>(pointer)), false, text);
        gui_pin_access::SetExtra(plug, CString(text));
        return 0;
    }
    case sdk::GUIHOST_REMOVE_PIN:
        if (IPlug* plug = PlugAt(index)) {
            // The container is told after the pin is gone, so it sees the module's new pin list.
            RemovePlug(plug);
            if (parent_) parent_->Notify(NOTIFY_CHILD_CHANGED, this);
        }
        return 0;
    default:
        return 0;
    }
}

intptr_t CPlugin2::HostCall(int32_t opcode, intptr_t index, intptr_t value, void* pointer)
{
    CVarnolaDocBase* document = GetDocument();
    switch (opcode) {
    case sdk::GUIHOST_CALL_VST_HOST: {
        const auto* call = static_cast<const sdk::VNHostCall*>(pointer);
        DocumentApp* app = document ? document->GetApp() : nullptr;
        return call && app ? app->CallVstHost(call->opcode, call->index, call->value, call->pointer, call->opt) : 0;
    }
    case sdk::GUIHOST_SET_IDLE:
        if (!document) return 0;
        // A nonzero index registers this module for OnIdle, which passes the idle call on to the
        // panel part; 0 takes it off again.
        if (index != 0)
            document->AddIdleClient(this);
        else
            document->RemoveIdleClient(this);
        return 0;
    case sdk::GUIHOST_RESOLVE_FILENAME: {
        if (!pointer || value <= 0) return 0;
        auto* buffer = static_cast<char16_t*>(pointer);
        // The buffer serves as input and output, so the name is copied out before the result
        // overwrites it. Without an application the name goes back unresolved.
        const CString name(plugin_text::ReadWide(buffer, static_cast<size_t>(value)));
        DocumentApp* app = document ? document->GetApp() : nullptr;
        const CString full = app ? app->ResolveFilename(name, CString()) : name;
        plugin_text::CopyWide(full.view(), buffer, static_cast<size_t>(value));
        return 0;
    }
    case sdk::GUIHOST_GET_DOC_FLAG:
        // A module outside a document counts as loaded.
        return !document || document->IsLoaded() ? 1 : 0;
    default:
        return 0;
    }
}

// While gui_ is still null, as during CreateGuiPart in Attach, requests are answered whatever
// block they name; afterwards only the module's own block counts.
intptr_t CPlugin2::GuiHostCallback(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                   float opt) noexcept
{
    // A block this module did not make gets no answer.
    if (block != gui_ && gui_) return 0;
    // Requests that work on pins, the document or the application run under this try, because an
    // exception leaving a noexcept function ends the program. Other opcodes break out to the
    // second switch below, so a new request that can throw belongs in this one.
    try {
        switch (opcode) {
        case sdk::GUIHOST_SET_PIN_TEXT:
        case sdk::GUIHOST_ADD_PIN:
        case sdk::GUIHOST_GET_PIN_VALUE:
        case sdk::GUIHOST_SET_PIN_VALUE:
        case sdk::GUIHOST_SET_PIN_EXTRA:
        case sdk::GUIHOST_REMOVE_PIN:
            return PinCall(opcode, index, value, pointer, opt);
        case sdk::GUIHOST_CALL_VST_HOST:
        case sdk::GUIHOST_SET_IDLE:
        case sdk::GUIHOST_RESOLVE_FILENAME:
        case sdk::GUIHOST_GET_DOC_FLAG:
            return HostCall(opcode, index, value, pointer);
        default:
            break;
        }
    } catch (...) {
        return 0;  // nothing of ours reaches the library
    }
    switch (opcode) {
    case sdk::GUIHOST_REPAINT:
        Notify(NOTIFY_REDRAW, nullptr);
        return 0;
    case sdk::GUIHOST_GET_HANDLE:
        return GetHandle();
    case sdk::GUIHOST_SEND_DSP_DATA:
        SendDspData(index, value, pointer);
        return 0;
    case sdk::GUIHOST_SET_DEFAULT_SIZE:
        default_width_ = static_cast<int32_t>(index);
        default_height_ = static_cast<int32_t>(value);
        return 0;
    case sdk::GUIHOST_SET_GUI_FLAG:
        // Changes only the resizable bit, whereas GUIHOST_SET_GUI_FLAGS replaces the whole set and
        // masks off bits other than the two known ones.
        gui_flags_ = index > 0 ? gui_flags_ | kResizable : gui_flags_ & ~kResizable;
        return 0;
    case sdk::GUIHOST_GET_PIN_COUNT:
        return GetPlugCount();
    case sdk::GUIHOST_SET_GUI_FLAGS:
        gui_flags_ = static_cast<int32_t>(index) & (kResizable | kPanelOnly);
        return 0;
    case sdk::GUIHOST_GET_VERSION:
        return sdk::kGuiHostVersion;
    case sdk::GUIHOST_GET_MODULE_FILE: {
        auto* type = dynamic_cast<Module_Info_Plugin*>(type_);
        if (!type || !pointer || value <= 0) return 0;
        plugin_text::CopyWide(type->GetFileName().view(), static_cast<char16_t*>(pointer), static_cast<size_t>(value));
        return 0;
    }
    case sdk::GUIHOST_IS_PIN_CONNECTED: {
        IPlug* plug = index >= 0 && index < GetPlugCount() ? GetPlug(static_cast<int>(index)) : nullptr;
        // A wire to a disabled module carries nothing.
        return plug && plug->HasEnabledConnection() ? 1 : 0;
    }
    case sdk::GUIHOST_GET_PIN_TEXT:
    case sdk::GUIHOST_GET_PIN_TEXT_W:
        return PinText(opcode, index, value, pointer);
    default:
        // Opcodes not handled above end up in FaceHostCall, which gets the arguments without opt.
        return FaceHostCall(opcode, index, value, pointer);
    }
}
