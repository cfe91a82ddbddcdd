#pragma once
// The family of GUI-side document modules: modules of the patch without a
// processing object, whose pins are bound to value objects of their own
// (CUG::BindPlugVariable) and which pass values between their neighbours'
// GUI pins, converting them on the way. A change arrives in one of two ways:
//  - a watched input changed: its control reports OnFeatureUpdate; the
//    module writes its outputs with variable::SetValueNoHook, which tells
//    every observer but not the module itself;
//  - an output was set from outside (variable::SetValue): the output's hook
//    reports OnFeatureEdited; the module writes the new input-side value into
//    the variable its input control observes, naming that control as the
//    source so that it is not told of its own change.
// GUI thread only; every transfer runs inside the notification that caused it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/PinDescription.h"
#include "parameters/MetaData.h"
#include "parameters/control_std.h"
#include "parameters/variable.h"
#include "platform/text/CString.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"
#include "registry/ResourceIds.h"

// The value objects of the family, by pin data type.
using UiEnumVariable = variable_addin<short, MetaData_enum>;
using UiEnumControl = control_addin<short, MetaData_enum>;
using UiTextVariable = variable_addin<CString, MetaData_filename>;
using UiTextControl = control_addin<CString, MetaData_filename>;
using UiBoolVariable = variable_addin<bool, MetaData_none>;
using UiBoolControl = control_addin<bool, MetaData_none>;
using UiFloatVariable = variable_addin<float, MetaData_ranged<float>>;
using UiFloatControl = control_addin<float, MetaData_ranged<float>>;
using UiIntVariable = variable_addin<int, MetaData_none>;
using UiIntControl = control_addin<int, MetaData_none>;

// A GUI pin of the family: every one carries IO_UI_COMMUNICATION.
constexpr PinDescription UiPin(const char16_t* name, PinDirection direction, PinDataType datatype,
                               uint32_t extra_flags = 0, const char16_t* enum_list = u"")
{
    return {.name = name,
            .direction = direction,
            .datatype = datatype,
            .enum_list = enum_list,
            .flags = IO_UI_COMMUNICATION | extra_flags};
}

// The static registration record of a member: no processing factory and the
// structure view's flag. The pins must outlive the record (constexpr tables).
template <size_t N>
constexpr ModuleRegistration UiModuleRecord(const char* id, ModuleNameId name, ModuleGroupId group, DocFactory factory,
                                            const std::array<PinDescription, N>& pins)
{
    return {.id = id,
            .nameResourceId = name,
            .groupResourceId = group,
            .documentFactory = factory,
            .flags = MI_STRUCTURE_VIEW,
            .pins = pins.data(),
            .pinCount = static_cast<int32_t>(N)};
}

// An enumeration value as the family writes it: the low 16 bits of the source.
constexpr short EnumValue16(int value)
{
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

// Holds a module's transfer flag set while two of its paths could feed each
// other: the notifications that the flag turns away come back during the
// write.
class TransferGuard {
public:
    explicit TransferGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TransferGuard() { flag_ = false; }
    TransferGuard(const TransferGuard&) = delete;
    TransferGuard& operator=(const TransferGuard&) = delete;

private:
    bool& flag_;
};
