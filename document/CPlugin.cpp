#include "document/CPlugin.h"

#include <vector>

#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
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
    if (ar.IsStoring() || GetProjectFileVersion() >= kModuleIdVersion) return;
    CString id;
    ar >> id;
    SetModuleId(id);
}

void CPlugin::SetModuleId(const CString& id)
{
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
    if (gui_) CallGuiDispatcher(sdk::GUI_CLOSE);
    gui_ = nullptr;
}

void CPlugin2::Serialize(CArchive& ar)
{
    CPlugin::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Write(&panel_rect_, sizeof panel_rect_);
        return;
    }
    DocRect rect;
    if (ar.Read(&rect, sizeof rect) != sizeof rect) AfxThrowArchiveException(CArchiveException::endOfFile);
    panel_rect_ = rect;
}

void CPlugin2::Attach(bool loaded)
{
    CPlugin::Attach(loaded);
    if (gui_) return;
    auto* type = dynamic_cast<Module_Info_Plugin*>(type_);
    if (!type || !type->IsDescribed()) return;
    gui_ = type->CreateGuiPart(this);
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
    if (rect == panel_rect_) return;
    panel_rect_ = rect;
    Notify(NOTIFY_RECT, reinterpret_cast<void*>(static_cast<intptr_t>(VIEW_PANEL)));
}

void CPlugin2::ReceiveMessage(int id, my_input_stream& stream)
{
    CPlugin::ReceiveMessage(id, stream);
    if (id != MakeFourCC("sdk")) return;
    int32_t data_id = 0, size = 0;
    stream >> data_id >> size;
    if (stream.Failed() || size < 0 || size > stream.Remaining()) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !stream.Read(bytes.data(), size)) return;
    CallGuiDispatcher(sdk::GUI_DSP_DATA, size, data_id, bytes.data());
}

bool CPlugin2::OnIdle()
{
    return gui_ && CallGuiDispatcher(sdk::GUI_IDLE) != 0;
}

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
    if (size < 0 || size > kMaxGuiDataBytes || (size > 0 && !bytes) || !dsp_) return;
    VnAudioMaster* master = dsp_->AudioMaster();
    if (!master || master->IsHalted()) return;
    try {
        DspMessage message;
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
        const CString text = plug->GetValueText();
        if (opcode == sdk::GUIHOST_GET_PIN_TEXT) {
            plugin_text::ToNarrow(text.view(), false, text_buffer_);
            return reinterpret_cast<intptr_t>(text_buffer_.c_str());
        }
        if (value <= 0) return static_cast<intptr_t>(text.GetLength()) + 1;
        plugin_text::CopyWide(text.view(), static_cast<char16_t*>(pointer), static_cast<size_t>(value));
        return 0;
    } catch (...) {
        return 0;
    }
}

intptr_t CPlugin2::GuiHostCallback(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                   float) noexcept
{
    // A block this module did not make gets no answer.
    if (block != gui_ && gui_) return 0;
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
        return FaceHostCall(opcode, index, value, pointer);
    }
}
