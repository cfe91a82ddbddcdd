/*
 * Holds the word tables of the module descriptions and the two functions that read the
 * host-control table. A host control is known by its position there: LookupHostControl turns a
 * name into that index and HostControlDatatype turns the index into a datatype. The other three
 * tables pair each word with a value of its own.
 */
#include "registry/DescriptionNames.h"

#include "engine/PinTypes.h"
#include "platform/win/MessageBox.h"

// The order is part of the meaning: "XXXXXXXXXX" must stay at index 13 to match
// kHostControlNothing. A new entry needs kHostControlCount raised with it; a count too high would
// leave entries with a null name for the lookup to compare.
const HostControlName kHostControls[kHostControlCount] = {
    {u"PatchCommands", DT_INT},
    {u"MidiChannelIn", DT_INT},
    {u"ProgramNamesList", DT_STRING},
    {u"Program", DT_INT},
    {u"ProgramName", DT_STRING},
    {u"Voice/Trigger", DT_FLOAT},
    {u"Voice/Gate", DT_FLOAT},
    {u"Voice/Pitch", DT_FLOAT},
    {u"Voice/VelocityKeyOn", DT_FLOAT},
    {u"Voice/VelocityKeyOff", DT_FLOAT},
    {u"Voice/Aftertouch", DT_FLOAT},
    {u"Voice/VirtualVoiceId", DT_INT},
    {u"Voice/Active", DT_FLOAT},
    {u"XXXXXXXXXX", kAnyDatatype},
    {u"VoiceAllocationMode", DT_INT},
    {u"Bender", DT_FLOAT},
    {u"HoldPedal", DT_FLOAT},
    {u"Channel Pressure", kAnyDatatype},
    {u"Time/BPM", DT_FLOAT},
    {u"Time/SongPosition", DT_FLOAT},
    {u"Time/TransportPlaying", DT_BOOL},
};

const NamedValue kDatatypeNames[7] = {
    {u"float", DT_FLOAT}, {u"int", DT_INT},   {u"string", DT_STRING}, {u"blob", DT_BLOB},
    {u"midi", DT_MIDI},   {u"bool", DT_BOOL}, {u"enum", DT_ENUM},
};

// These numbers are not host-control indices: "Voice/Gate" is 20 here but at index 6 there.
// "ChannelPressure" has no space here, unlike the host control.
const NamedValue kAutomationNames[12] = {
    {u"CC", 2},
    {u"RPN", 3},
    {u"NRPN", 4},
    {u"Voice/Trigger", 24},
    {u"Voice/Gate", 20},
    {u"Voice/Pitch", 19},
    {u"Voice/VelocityKeyOn", 21},
    {u"Voice/VelocityKeyOff", 22},
    {u"Voice/Aftertouch", 23},
    {u"Voice/Active", 25},
    {u"Bender", 6},
    {u"ChannelPressure", 7},
};

const NamedValue kParameterFieldNames[15] = {
    {u"Value", FT_VALUE},
    {u"ShortName", FT_SHORT_NAME},
    {u"MenuItems", FT_MENU_ITEMS},
    {u"MenuSelection", FT_MENU_SELECTION},
    {u"RangeMinimum", FT_RANGE_MINIMUM},
    {u"RangeMaximum", FT_RANGE_MAXIMUM},
    {u"EnumList", FT_ENUM_LIST},
    {u"FileExtension", FT_FILE_EXTENSION},
    {u"IgnoreProgramChange", FT_IGNORE_PROGRAM_CHANGE},
    {u"Private", FT_PRIVATE},
    {u"Automation", FT_AUTOMATION},
    {u"Automation Sysex", FT_AUTOMATION_SYSEX},
    {u"Default", FT_DEFAULT},
    {u"Grab", FT_GRAB},
    {u"Normalized", FT_NORMALIZED},
};

int32_t LookupHostControl(const CString& name)
{
    // No name is no mistake, so no message box appears.
    if (name.IsEmpty()) return -1;
    for (int32_t i = 0; i < kHostControlCount; ++i) {
        if (name == kHostControls[i].name) return i;
    }
    CString text;
    text.Format(u"ERROR. module XML: parameter id '%s' unknown HOST CONTROL.", name.GetString());
    vn::win::ShowMessageBox(text.view(), {}, vn::win::MB_OK | vn::win::MB_ICONERROR);
    return -1;
}

int32_t HostControlDatatype(int32_t index)
{
    // The -1 of a failed lookup may be passed straight in and gives kAnyDatatype.
    return index >= 0 && index < kHostControlCount ? kHostControls[index].datatype : kAnyDatatype;
}
