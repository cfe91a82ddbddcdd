/*
 * Passes engine requests to a panel as virtual calls and sends the panel's own requests out
 * through one host callback. Control comes in at DispatcherThunk, which finds the object through
 * the entry block and hands the opcode to Dispatcher; it goes out through CallHost, which gives
 * the callback that same block. Pin records hold no value, so each read asks the host again.
 * GUI_CLOSE destroys the panel, so it has to be the last opcode sent to it.
 */
#include "vn_sdk/VNGUI_base.h"

#include <bit>
#include <vector>

namespace vn::sdk {

void VNGuiPin::SetText(const char* text)
{
    static const char kEmpty[] = "";
    if (owner) owner->CallHost(GUIHOST_SET_PIN_TEXT, index, 0, const_cast<char*>(text ? text : kEmpty));
}

// The host answers with the text's address as an integer; the copy frees the caller from the
// lifetime of the host's buffer.
std::string VNGuiPin::GetText()
{
    if (!owner) return {};
    const auto* text = reinterpret_cast<const char*>(owner->CallHost(GUIHOST_GET_PIN_TEXT, index));
    return text ? std::string(text) : std::string();
}

int32_t VNGuiPin::GetInt()
{
    // Preset so that a missing owner, or a host that writes nothing, gives 0.
    int32_t value = 0;
    if (owner) owner->CallHost(GUIHOST_GET_PIN_VALUE, index, 0, &value);
    return value;
}

float VNGuiPin::GetFloat()
{
    float value = 0.0f;
    if (owner) owner->CallHost(GUIHOST_GET_PIN_VALUE, index, 0, &value);
    return value;
}

void VNGuiPin::SetInt(int32_t value)
{
    if (owner) owner->CallHost(GUIHOST_SET_PIN_VALUE, index, value);
}

void VNGuiPin::SetFloat(float value)
{
    // A float travels in the last argument, where SetInt uses the value argument.
    if (owner) owner->CallHost(GUIHOST_SET_PIN_VALUE, index, 0, nullptr, value);
}

std::u16string VNGuiPin::GetTextW()
{
    if (!owner) return {};
    // First call without a buffer asks for the length, terminator included: "abc" gives 4, and 1
    // or less means no text.
    const intptr_t length = owner->CallHost(GUIHOST_GET_PIN_TEXT_W, index, 0);
    if (length <= 1) return {};
    std::vector<char16_t> buffer(static_cast<size_t>(length), u'\0');
    owner->CallHost(GUIHOST_GET_PIN_TEXT_W, index, length, buffer.data());
    // Forces an end inside the buffer, since the string below is built up to the first zero.
    buffer.back() = u'\0';
    return std::u16string(buffer.data());
}

VNGUI_base::VNGUI_base(HostCallback callback, void* host_object) : callback_(callback)
{
    block_.dispatcher = &DispatcherThunk;
    block_.host = host_object;
    block_.object = this;
}

VNGUI_base::~VNGUI_base() = default;

// The arguments change meaning with the opcode: index and value are x and y for the mouse, but a
// pin number or a data size elsewhere.
intptr_t VNGUI_base::Dispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    auto* context = static_cast<VNGuiContext*>(pointer);
    const VNPoint point{static_cast<int32_t>(index), static_cast<int32_t>(value)};
    // The flags are an integer's bits carried in a float. Bits 0x00000001 must give 1; a numeric
    // conversion of that tiny float would give 0.
    const auto flags = std::bit_cast<int32_t>(opt);
    switch (opcode) {
    case GUI_OPEN:
        Open(index == 1);
        return 0;
    case GUI_CLOSE:
        Close();
        // The panel must have been made with new, and no member may be touched after this; the
        // answer is a constant for that reason.
        delete this;
        return 1;
    case GUI_PAINT:
        Paint(index, context);
        return 0;
    case GUI_LBUTTON_DOWN:
        LButtonDown(context, flags, point);
        return 0;
    case GUI_LBUTTON_UP:
        LButtonUp(context, flags, point);
        return 0;
    case GUI_MOUSE_MOVE:
        MouseMove(context, flags, point);
        return 0;
    case GUI_DSP_DATA:
        // Size comes in index and id in value, the same layout SendDspData uses.
        OnDspData(static_cast<int32_t>(value), static_cast<int32_t>(index), pointer);
        return 0;
    case GUI_PIN_CHANGED: {
        // A local record: a handler that wants to keep the pin must copy it, not its address.
        VNGuiPin pin{static_cast<int32_t>(index), this};
        OnGuiPinValueChange(pin);
        return 0;
    }
    case GUI_WINDOW_OPEN:
        OnWindowOpen(context);
        return 0;
    case GUI_WINDOW_CLOSE:
        OnWindowClose(context);
        return 0;
    case GUI_IDLE:
        return OnIdle() ? 1 : 0;
    case GUI_PIN_CONNECTED:
        OnGuiPinConnect(static_cast<int32_t>(index));
        return 0;
    case GUI_PIN_DISCONNECTED:
        OnGuiPinDisconnect(static_cast<int32_t>(index));
        return 0;
    default:
        return 0;
    }
}

// The defaults do nothing, so a panel overrides just the calls it needs.
void VNGUI_base::Open(bool) {}
void VNGUI_base::Close() {}
void VNGUI_base::Paint(intptr_t, VNGuiContext*) {}
void VNGUI_base::LButtonDown(VNGuiContext*, int32_t, VNPoint) {}
void VNGUI_base::LButtonUp(VNGuiContext*, int32_t, VNPoint) {}
void VNGUI_base::MouseMove(VNGuiContext*, int32_t, VNPoint) {}
void VNGUI_base::OnWindowOpen(VNGuiContext*) {}
void VNGUI_base::OnWindowClose(VNGuiContext*) {}
bool VNGUI_base::OnIdle()
{
    return false;
}
void VNGUI_base::OnGuiPinConnect(int32_t) {}
void VNGUI_base::OnGuiPinDisconnect(int32_t) {}
void VNGUI_base::OnDspData(int32_t, int32_t, void*) {}
void VNGUI_base::OnGuiPinValueChange(VNGuiPin&) {}

intptr_t VNGUI_base::CallHost(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    return callback_ ? callback_(&block_, opcode, index, value, pointer, opt) : 0;
}

intptr_t VNGUI_base::AddGuiPin(int32_t datatype, int32_t direction, const char* name)
{
    // Datatype goes in index and direction in value.
    return CallHost(GUIHOST_ADD_PIN, datatype, direction, const_cast<char*>(name ? name : ""));
}

void VNGUI_base::SendDspData(int32_t id, int32_t size, const void* data)
{
    CallHost(GUIHOST_SEND_DSP_DATA, size, id, const_cast<void*>(data));
}

void VNGUI_base::SetCapture(VNGuiContext* context)
{
    CallHost(GUIHOST_SET_CAPTURE, 0, 0, context);
}

void VNGUI_base::ReleaseCapture(VNGuiContext* context)
{
    CallHost(GUIHOST_RELEASE_CAPTURE, 0, 0, context);
}

bool VNGUI_base::GetCapture(VNGuiContext* context)
{
    return CallHost(GUIHOST_HAS_CAPTURE, 0, 0, context) != 0;
}

intptr_t VNGUI_base::DispatcherThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                     float opt) noexcept
{
    if (!block) return 0;
    auto* gui = static_cast<VNGUI_base*>(static_cast<GuiEntryBlock*>(block)->object);
    if (!gui) return 0;
    try {
        return gui->Dispatcher(opcode, index, value, pointer, opt);
    } catch (...) {
        return 0;  // nothing crosses into the engine
    }
}

}  // namespace vn::sdk
