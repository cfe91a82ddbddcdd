/*
 * Presents one aspect of a hosted plug-in as a parameter, with handle_ choosing which one. Reads
 * and writes of the value go straight to owner_, so no value is kept here and owner_ has to stay
 * alive as long as calls arrive. The int32_t methods return 0 in every case, even when a write is
 * ignored, so the result does not tell a caller whether anything changed.
 */
#include "document/VstHostParameter.h"

#include <cstdlib>

#include "document/Ctl_VST_Plugin.h"
#include "document/VstRawField.h"
#include "parameters/ParameterField.h"

namespace {

// Indexed by handle_ minus kProgram in GetName, so the order has to follow the handle constants.
constexpr const char16_t* kNames[] = {u"Program", u"ProgramName", u"ProgramNamesList", u"MidiChannelIn",
                                      u"PatchCommands"};

// "PatchCommands" value -> the program-file command of the same name.
constexpr int kLoadBank = 4;
constexpr int kSaveBank = 5;
constexpr int kLoadProgram = 2;
constexpr int kSaveProgram = 3;
constexpr int kCommands[] = {kLoadBank, kSaveBank, kLoadProgram, kSaveProgram};

bool IsTextValue(int32_t handle)
{
    return handle == VstHostParameter::kProgramName || handle == VstHostParameter::kProgramNamesList;
}

}  // namespace

CString VstHostParameter::GetName() const
{
    const int32_t i = handle_ - kProgram;
    return i >= 0 && i < static_cast<int32_t>(std::size(kNames)) ? CString(kNames[i]) : CString();
}

int32_t VstHostParameter::IsAutomatable(bool& automatable)
{
    automatable = false;
    return 0;
}

int32_t VstHostParameter::IsPolyphonic(bool& polyphonic)
{
    polyphonic = false;
    return 0;
}

int32_t VstHostParameter::IsReserved(bool& answer)
{
    answer = false;
    return 0;
}

int32_t VstHostParameter::IsPrivate(bool& isPrivate)
{
    isPrivate = true;
    return 0;
}

int32_t VstHostParameter::GetHandle(int32_t& handle)
{
    handle = handle_;
    return 0;
}

int32_t VstHostParameter::GetFieldType(int32_t field, int32_t& datatype)
{
    // Only the value's type depends on the handle; the other fields have the same type for all of
    // these parameters.
    if (field == FT_VALUE)
        datatype = IsTextValue(handle_) ? DT_TEXT : DT_INT;
    else
        datatype = ParameterFieldDatatype(field);
    return 0;
}

int32_t VstHostParameter::SetFieldRaw(int32_t /*field*/, int32_t /*voice*/, const void* data, int32_t size)
{
    // The handle alone decides what is written; field and voice are ignored. Handles without a
    // case, such as kProgramNamesList, accept the call and change nothing.
    switch (handle_) {
    case kProgram:
        if (const auto program = vst_raw::ReadInt(data, size)) owner_->SetProgram(*program);
        break;
    case kProgramName:
        owner_->SetProgramName(vst_raw::ReadText(data, size));
        break;
    case kPatchCommands:
        // Values count from 1: 1 gives kCommands[0], the load-bank command 4, and 3 gives the
        // load-program command 2. Zero, 5 or data that yields no integer runs nothing, which also
        // keeps the index inside the table.
        if (const auto v = vst_raw::ReadInt(data, size);
            v && *v >= 1 && *v <= static_cast<int32_t>(std::size(kCommands)))
            owner_->DoPatchCommand(kCommands[*v - 1]);
        break;
    default:
        break;
    }
    return 0;
}

int32_t VstHostParameter::GetFieldSize(int32_t field, int32_t voice, int32_t& size)
{
    // Builds the whole value only to learn its size, so size and data cannot disagree, at the cost
    // of fetching the text from the plug-in each time.
    void* data = nullptr;
    GetFieldRaw(field, voice, data, size);
    std::free(data);
    return 0;
}

// The buffer passes to the caller, who releases it with std::free as GetFieldSize does.
int32_t VstHostParameter::GetFieldRaw(int32_t field, int32_t /*voice*/, void*& data, int32_t& size)
{
    data = nullptr;
    size = 0;
    switch (field) {
    case FT_VALUE:
        // Handles not named here, the MIDI channel and the patch commands among them, read as 0.
        if (handle_ == kProgram)
            vst_raw::Value(static_cast<int32_t>(owner_->GetProgram()), data, size);
        else if (handle_ == kProgramName)
            vst_raw::Text(owner_->GetProgramName(), data, size);
        else if (handle_ == kProgramNamesList)
            vst_raw::Text(owner_->GetProgramNameList(), data, size);
        else
            vst_raw::Value(int32_t{0}, data, size);
        break;
    case FT_SHORT_NAME:
    case FT_PATH:
        vst_raw::Text(GetName(), data, size);
        break;
    case FT_ENUM_LIST:
        vst_raw::Text(CString(kPatchCommandList), data, size);
        break;
    case FT_FILE_EXTENSION:
        vst_raw::Text(CString(), data, size);
        break;
    case FT_NORMALIZED:
        vst_raw::Value(0.0f, data, size);
        break;
    case FT_HOST_OWNED:
        vst_raw::Value(true, data, size);
        break;
    default:
        // No buffer is made for other fields: data stays null and only the size is reported.
        size = ParameterFieldSize(field);
        break;
    }
    return 0;
}
