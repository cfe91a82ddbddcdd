// Reading a second-generation module's XML description into its type record:
// the module element's attributes, its parameters and the pins of its two
// sections. Every problem is shown in a message box and reading goes on.
#include <string>

#include "platform/text/NumberText.h"
#include "platform/win/MessageBox.h"
#include "registry/DescriptionNames.h"
#include "registry/DocumentFactories.h"
#include "registry/InterfaceObject.h"
#include "registry/Module_Info3.h"
#include "registry/PinRecord.h"
#include "registry/XmlNode.h"

namespace {

// A pin bound to a parameter is made private together with its patch-store bit, so the description
// need not say private="true" beside parameterId.
constexpr int32_t kStoredPin = IO_PATCH_STORE | IO_PRIVATE;
constexpr int32_t kHostConnectedPin = IO_HOST_CONNECT | IO_PRIVATE;

// Flags of the processing objects (their flag word).
constexpr int32_t kTakesVoices = 0x2;
// Both polyphonic and polyphonicSource end up setting this bit, because kNoteSource contains it:
// 0x24 is 0x20 | 0x4. Code that tests the processing flags for a note source must therefore
// compare both bits, not just look for a nonzero result.
constexpr int32_t kPolyphonic = 0x4;
constexpr int32_t kNoteSource = 0x24;
constexpr int32_t kBarrier = 0x40;
constexpr int32_t kVoiceGenerator = 0x100000;

// Parameter flags of a description.
constexpr int32_t kParameterPrivate = 0x20000;
constexpr int32_t kParameterIgnorePatchChange = 0x2;
constexpr int32_t kParameterFilename = 0x10;
constexpr int32_t kParameterPolyphonic = 0x400000;
constexpr int32_t kParameterPolyphonicGate = 0x800000;

// A missing attribute and an empty one both come back as empty text. The readers below rely on
// this: they test IsEmpty to see whether an attribute was given and need no null check.
CString Attribute(const XmlNode& element, std::u16string_view name)
{
    const std::u16string* value = element.GetAttributeValue(name);
    return value ? CString(*value) : CString();
}

int32_t IntegerAttribute(const XmlNode& element, std::u16string_view name)
{
    return vn::text::ParseLong32(Attribute(element, name).view());
}

// ORs the bit into the word when the attribute is exactly "true".
void SetFlagIfTrue(std::u16string_view name, int32_t bit, const XmlNode& element, int32_t* flags)
{
    // The comparison is case-sensitive, so "True" or "1" leaves the word as it was. Bits are only
    // added here, so several calls may target the same word in any order, and a later "false"
    // takes nothing away.
    if (Attribute(element, name) == u"true") *flags |= bit;
}

void ShowError(const CString& text)
{
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK | vn::win::MB_ICONERROR);
}

// The default of an audio-rate pin: its value times ten in fixed point,
// without trailing zeros or a trailing point.
CString TimesTen(const CString& text)
{
    // For example "0.25" becomes 2.5, is written as "2.500000" and is trimmed to "2.5"; "0.5"
    // becomes "5.000000", loses its zeros and then the point, and ends as "5". The search for a
    // point keeps the zeros of a whole number such as "100" from being cut when the text has no
    // fraction.
    std::string digits = vn::text::FormatDouble(vn::text::ParseDouble(text.view()) * 10.0, 'f', 6);
    if (digits.find('.') != std::string::npos) {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (!digits.empty() && digits.back() == '.') digits.pop_back();
    }
    return CString::FromUtf8(digits);
}

}  // namespace

Module_Info3::Module_Info3(const CString& library_file, const XmlNode& module) : libraryFileName_(library_file)
{
    // The pins come from the XML sections, so the type is marked as not learning them from a
    // processing object.
    flags_ = (flags_ & ~MI_PINS_FROM_DSP) | MI_STRUCTURE_VIEW;
    id_ = Attribute(module, u"id");
    // The ID is settled before the name because the name falls back to it. A module that gives
    // neither ends up with the blank-ID marker as both ID and name, so neither text is left empty.
    if (id_.IsEmpty()) id_ = CString(u"<!!!BLANK-ID!!!>");
    nameText_ = Attribute(module, u"name");
    if (nameText_.IsEmpty()) nameText_ = id_;
    groupText_ = Attribute(module, u"category");
    helpUrl_ = Attribute(module, u"helpUrl");

    // An unrecognised graphicsApi value sets nothing: graphicsInterface_ keeps GRAPHICS_NONE, yet
    // MI_NO_GRAPHICS is not added. Only a missing or empty value, or "none", declares the module
    // to be without graphics.
    const CString graphics = Attribute(module, u"graphicsApi");
    if (graphics == u"HWND")
        graphicsInterface_ = GRAPHICS_WINDOW;
    else if (graphics == u"composited")
        graphicsInterface_ = GRAPHICS_COMPOSITED;
    else if (graphics.IsEmpty() || graphics == u"none")
        flags_ |= MI_NO_GRAPHICS;

    // polyphonicSource is read twice because it concerns two separate words: the type flags in
    // flags_ here, and the flag word of the processing objects two lines below.
    SetFlagIfTrue(u"polyphonicSource", MI_NOTE_SOURCE | MI_OWN_CONTAINER, module, &flags_);
    SetFlagIfTrue(u"polyphonicAggregator", kBarrier, module, &processingFlags_);
    SetFlagIfTrue(u"polyphonicSource", kNoteSource, module, &processingFlags_);
    SetFlagIfTrue(u"polyphonic", kPolyphonic, module, &processingFlags_);
    SetFlagIfTrue(u"cloned", kVoiceGenerator, module, &processingFlags_);
    SetFlagIfTrue(u"voiceMonitorIgnore", kTakesVoices, module, &processingFlags_);

    documentFactory_ = GetDefaultDocumentFactories().second_generation;
}

// Fills parameters_ from the "Parameter" children of each holder; null holders are skipped. It has
// to run before ReadSection, since ReadPin looks up the parameter of every stored pin and
// complains when it is not there yet.
void Module_Info3::ReadParameters(const std::vector<XmlNode*>& elements)
{
    for (const XmlNode* holder : elements) {
        if (!holder) continue;
        for (const XmlNode* element : holder->GetChildrenByName(u"Parameter")) {
            auto record = std::make_unique<ParameterDescriptionRecord>();
            record->parameterId = IntegerAttribute(*element, u"id");
            record->name = Attribute(*element, u"name");
            record->enumList = Attribute(*element, u"metadata");
            record->defaultText = Attribute(*element, u"default");

            CString message;
            // The message is composed before each lookup because LookupNamedValue takes it as an
            // argument along with the fallback value. The same CString is reused for the next
            // problem, so it must be formatted again before every use.
            message.Format(u"ERROR. module XML file (%s): pin id %d unknown automation type.",
                           libraryFileName_.GetString(), record->parameterId);
            // The table value goes into the top byte of the word: 2 would become 0x02000000. The
            // shift is done on an unsigned value so that a large type number cannot overflow a
            // signed one.
            const int automation = LookupNamedValue(Attribute(*element, u"automation").str(), kAutomationNames,
                                                    static_cast<int>(std::size(kAutomationNames)), -1, message);
            // No automation stays "none" (-1), not a controller of type 255.
            record->automation = automation < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(automation) << 24);
            message.Format(u"ERROR. module XML file (%s): parameter id %d unknown datatype.",
                           libraryFileName_.GetString(), record->parameterId);
            record->datatype = LookupNamedValue(Attribute(*element, u"datatype").str(), kDatatypeNames,
                                                static_cast<int>(std::size(kDatatypeNames)), DT_FLOAT, message);

            // Persistence is the one flag that starts set. Only the exact text "false" clears it
            // further down; a missing attribute or other text leaves the parameter persistent.
            record->flags = PARAMETER_PERSISTENT;
            SetFlagIfTrue(u"private", kParameterPrivate, *element, &record->flags);
            SetFlagIfTrue(u"ignorePatchChange", kParameterIgnorePatchChange, *element, &record->flags);
            SetFlagIfTrue(u"isFilename", kParameterFilename, *element, &record->flags);
            SetFlagIfTrue(u"isPolyphonic", kParameterPolyphonic, *element, &record->flags);
            SetFlagIfTrue(u"isPolyphonicGate", kParameterPolyphonicGate, *element, &record->flags);
            if (Attribute(*element, u"persistant") == u"false") record->flags &= ~PARAMETER_PERSISTENT;

            if ((record->flags & kParameterPolyphonic) && !(record->flags & kParameterIgnorePatchChange)) {
                message.Format(
                    u"ERROR. '%s' module XML file: pin id %d - Polyphonic parameters need ignorePatchChange=true",
                    GetName().GetString(), record->parameterId);
                ShowError(message);
            }
            // The ID is copied out first because the record is moved into the map by the next
            // statement. On a duplicate, try_emplace inserts nothing, so the first parameter with
            // that ID stays and the later one is dropped after the message.
            const int32_t id = record->parameterId;
            if (!parameters_.try_emplace(id, std::move(record)).second) {
                message.Format(u"ERROR. module XML file: parameter id %d used twice.", id);
                ShowError(message);
            }
        }
    }
}

// The mere presence of a section counts: even one without pins sets the known mark, which
// HasGuiPart and HasProcessingPart report. A GUI section also marks the type as having a panel.
void Module_Info3::ReadSection(const XmlNode& section, bool gui)
{
    if (gui) {
        flags_ |= MI_PANEL_GUI;
        guiPinsKnown_ = true;
    } else {
        dspPinsKnown_ = true;
    }
    ReadPinGroup(section.GetChildren(), gui);
}

// Groups are flattened: their pins go into the same map as those outside, and the nesting itself
// is not kept. Null entries, nodes that are not elements, and elements with other names are passed
// over without a message.
void Module_Info3::ReadPinGroup(const std::vector<XmlNode*>& elements, bool gui)
{
    for (const XmlNode* element : elements) {
        if (!element || element->type != XML_ELEMENT) continue;
        if (element->name == u"Pin")
            ReadPin(*element, gui);
        else if (element->name == u"Group")
            ReadPinGroup(element->GetChildren(), gui);
    }
}

// Works in two stages. The attributes are first gathered into a plain PinRecord, then the pin is
// built and its flag combinations are checked. Apart from a repeated ID, a problem only produces a
// message, and the pin is still added with the values read so far.
void Module_Info3::ReadPin(const XmlNode& element, bool gui)
{
    const CString file = libraryFileName_;
    CString message;
    PinRecord record;
    record.flags = gui ? IO_UI_COMMUNICATION : 0;
    const int32_t id = IntegerAttribute(element, u"id");
    record.name = Attribute(element, u"name");

    // The text is kept beside the looked-up value because an audio rate replaces record.datatype
    // below, while the check there still needs what the description said.
    const CString datatype_text = Attribute(element, u"datatype");
    message.Format(u"ERROR. module XML file (%s): pin id %d unknown datatype.", file.GetString(), id);
    record.datatype = LookupNamedValue(datatype_text.str(), kDatatypeNames, static_cast<int>(std::size(kDatatypeNames)),
                                       DT_FLOAT, message);
    record.defaultText = Attribute(element, u"default");

    // An audio-rate pin becomes DT_FSAMPLE whatever its datatype says. Anything but "float", a
    // missing datatype included, is reported. An empty default is left empty instead of being
    // scaled into a number.
    if (Attribute(element, u"rate") == u"audio") {
        if (!record.defaultText.IsEmpty()) record.defaultText = TimesTen(record.defaultText);
        record.datatype = DT_FSAMPLE;
        if (datatype_text != u"float") {
            message.Format(u"ERROR. module XML file (%s): pin id %d audio-rate not supported.", file.GetString(), id);
            ShowError(message);
        }
    }
    // Only "out" makes an output; a missing or misspelt direction gives an input pin.
    if (Attribute(element, u"direction") == u"out") {
        record.direction = DR_OUT;
        if (!record.defaultText.IsEmpty()) ShowError(CString(u"module data: default not supported on output pin"));
    } else {
        record.direction = DR_IN;
    }

    SetFlagIfTrue(u"private", IO_PRIVATE, element, &record.flags);
    SetFlagIfTrue(u"autoRename", IO_AUTO_RENAME, element, &record.flags);
    SetFlagIfTrue(u"isFilename", IO_FILENAME, element, &record.flags);
    SetFlagIfTrue(u"linearInput", IO_LINEAR_INPUT, element, &record.flags);
    SetFlagIfTrue(u"ignorePatchChange", IO_IGNORE_PATCH_CHANGE, element, &record.flags);
    SetFlagIfTrue(u"autoDuplicate", IO_AUTO_DUPLICATE, element, &record.flags);
    SetFlagIfTrue(u"isMinimised", IO_MINIMISED, element, &record.flags);
    SetFlagIfTrue(u"isPolyphonic", IO_POLYPHONIC, element, &record.flags);
    SetFlagIfTrue(u"autoConfigureParameter", IO_AUTO_CONFIGURE_PARAMETER, element, &record.flags);
    SetFlagIfTrue(u"noAutomation", IO_NO_AUTOMATION, element, &record.flags);

    if (!Attribute(element, u"isParameter").IsEmpty()) ShowError(CString(u"'isParameter' not allowed in pin XML"));
    if (!Attribute(element, u"automation").IsEmpty()) ShowError(CString(u"'automation' not allowed in pin XML"));

    // -1 stands for "no parameter" and is handed to the pin as such. Any non-empty parameterId
    // makes the pin a stored one, which the checks near the end depend on.
    int32_t parameter_id = -1;
    const CString parameter_text = Attribute(element, u"parameterId");
    if (!parameter_text.IsEmpty()) {
        parameter_id = vn::text::ParseLong32(parameter_text.view());
        record.flags |= kStoredPin;
    }
    message.Format(u"ERROR. module XML file (%s): pin id %d unknown Parameter Field ID.", file.GetString(), id);
    const int32_t field = LookupNamedValue(Attribute(element, u"parameterField").str(), kParameterFieldNames,
                                           static_cast<int>(std::size(kParameterFieldNames)), FT_VALUE, message);

    record.metadata = Attribute(element, u"metadata");
    record.notes = Attribute(element, u"notes");
    record.hostControlName = Attribute(element, u"hostConnect");
    if (!record.hostControlName.IsEmpty()) {
        record.flags |= kHostConnectedPin;
        const int32_t needed = HostControlDatatype(LookupHostControl(record.hostControlName));
        // The datatype is compared only when the pin carries the control's value itself; pins for
        // another field of the parameter may differ. record.datatype is already final here, so an
        // audio-rate pin is compared as DT_FSAMPLE.
        if (field == FT_VALUE && needed != kAnyDatatype && needed != record.datatype) {
            message.Format(u"ERROR. module XML file (%s): pin id %d hostConnect wrong datatype.", file.GetString(), id);
            ShowError(message);
        }
    }

    // Each section has its own map, so a GUI pin and a processing pin may share an ID. Within one
    // section the first pin wins, and the repeated one is left out before any of the checks below.
    PinMap& map = gui ? guiPins_ : dspPins_;
    if (map.count(id)) {
        message.Format(u"ERROR. module XML file: pin id %d used twice.", id);
        ShowError(message);
        return;
    }
    auto pin = std::make_unique<InterfaceObject>(id, record);
    pin->SetParameterId(parameter_id);
    pin->SetParameterField(field);

    const uint32_t flags = pin->Flags();
    const bool stored = (flags & (IO_PATCH_STORE | IO_DSP_AND_UI)) != 0;
    const bool gui_pin = (flags & IO_UI_COMMUNICATION) != 0;
    const bool is_private = (flags & IO_PRIVATE) != 0;
    const CString name = GetName();
    // The captured message, name and ID are shared by all the checks. The third value is printed
    // only by the text about an undefined parameter; the other formats have no place for it.
    const auto complain = [&](const char16_t* format, int32_t third = 0) {
        message.Format(format, name.GetString(), id, third);
        ShowError(message);
    };
    if (record.direction == DR_OUT && gui_pin && stored)
        complain(u"ERROR. '%s' module XML file: pin id %d - Can't have isParameter on output Gui Pin.");
    if (stored && !is_private)
        complain(u"ERROR. '%s' module XML file: pin id %d - Patch-store input pins must have private=true.");
    if (field != FT_VALUE && !gui_pin && stored)
        complain(u"ERROR. '%s' module XML file: pin id %d - parameterField not supported on Audio (DSP) pins");
    if (stored && !FindParameter(parameter_id))
        complain(u"ERROR. '%s' module XML file: pin id %d - parameter:%d not defined", parameter_id);
    if (stored && (flags & IO_AUTO_DUPLICATE))
        complain(u"ERROR. '%s' module XML file: pin id %d - can't have both 'autoDuplicate' and 'parameterId'");
    // The pin is moved into the record's map here, so it must not be used through this variable
    // afterwards.
    if (gui)
        InsertGuiPin(id, std::move(pin));
    else
        InsertDspPin(id, std::move(pin));
}
