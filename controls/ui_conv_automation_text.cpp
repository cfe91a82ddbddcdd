/*
 * Turns an automation identifier into a readable name. The pin's update delegate calls
 * OnIdChanged, which passes the identifier to Describe and puts the result on the text output.
 * Describe is static and depends on its argument alone, so it can also be used without an object.
 */
#include "controls/ui_conv_automation_text.h"

#include "document/EnumList.h"
#include "engine/ControllerNames.h"

namespace {

// Controller types as the identifier's top byte carries them.
enum DescribedType : int32_t {
    // The negative types rely on the sign-extending shift in Describe: the identifier -1
    // (0xFFFFFFFF) gives type -1, and 0xFE000000 gives -2.
    kWaiting = -2,
    kNone = -1,
    kControlChange = 2,
    kRpn = 3,
    kNrpn = 4,
    kSysex = 5,
    kBender = 6,
    kChannelPressure = 7,
    kPitch = 19,
    kKeyGate = 20,
    kVelocityOn = 21,
    kVelocityOff = 22,
    kPolyAftertouch = 23,
    kKeyTrigger = 24,
    kVoiceActive = 25,
    kVirtualVoiceId = 27,
};

constexpr int kTypeShift = 24;
constexpr int32_t kNumberMask = 0xFFFF;

}  // namespace

ui_conv_automation_text::ui_conv_automation_text()
{
    id_.Register(this, PN_AUTOMATION_ID,
                 new GuiPinUpdateDelegate_A<ui_conv_automation_text>(this, &ui_conv_automation_text::OnIdChanged));
}

CString ui_conv_automation_text::Describe(int32_t automation_id)
{
    const int32_t type = automation_id >> kTypeShift;  // arithmetic: the top byte with its sign
    // 0x0300000A splits into type 3 and number 10 and reads "RPN 10". Bits 16 to 23 are in neither
    // part and do not affect the text.
    const int32_t number = automation_id & kNumberMask;
    CString text;
    switch (type) {
    case kWaiting:
        return CString(u"<waiting...>");
    case kNone:
        return CString(u"<none>");
    case kControlChange:
        // Here the number is looked up in the controller list, while RPN and NRPN numbers are
        // printed as they are.
        return EnumValueToText(CString(controller_names::kControllerList), number);
    case kRpn:
        text.Format(u"RPN %d", number);
        return text;
    case kNrpn:
        text.Format(u"NRPN %d", number);
        return text;
    // From here on the type alone decides the text and the number is dropped.
    case kSysex:
        return CString(u"SYSEX");
    case kBender:
        return CString(u"Bender");
    case kChannelPressure:
        return CString(u"Channel Pressure");
    case kPitch:
        return CString(u"Pitch");
    case kKeyGate:
        return CString(u"Key Gate (On/Off)");
    case kVelocityOn:
        return CString(u"Velocity-KeyOn");
    case kVelocityOff:
        return CString(u"Velocity-KeyOff");
    case kPolyAftertouch:
        return CString(u"Poly Aftertouch");
    case kKeyTrigger:
        return CString(u"Key Trigger");
    case kVoiceActive:
        return CString(u"Poly Voice Active");
    case kVirtualVoiceId:
        return CString(u"Poly Virtual VoiceId");
    // A type without a case stays visible by its number: 0x01000000 reads "ERROR: CT1".
    default:
        text.Format(u"ERROR: CT%d", type);
        return text;
    }
}

void ui_conv_automation_text::OnIdChanged()
{
    text_.SetValueNoHook(Describe(id_.GetValue()));
}
