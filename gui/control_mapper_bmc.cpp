/*
 * Translates between a face's position and an enumerated parameter, whose value is handled as
 * decimal text. Operating the face enters through SetValue, which sets the parameter; changes to
 * the parameter come back through OnParameterValue, which updates the face. The mode decides what
 * a position means: one entry, a step, or a place in the whole list.
 */
#include "gui/control_mapper_bmc.h"

#include "document/EnumList.h"
#include "document/NumberConversion.h"
#include "gui/CMyBmpCtrl.h"
#include "parameters/generic_parameter.h"

control_mapper_bmc_enum::control_mapper_bmc_enum(generic_parameter* parameter, int mode, const CString& entry)
    : mode_(mode), entry_(entry)
{
    SetParameter(parameter);
}

bool control_mapper_bmc_enum::IsEntrySelected()
{
    generic_parameter* parameter = GetParameter();
    return parameter && !entry_.IsEmpty() && parameter->GetValueText() == entry_;
}

float control_mapper_bmc_enum::ListPosition()
{
    generic_parameter* parameter = GetParameter();
    if (!parameter) return 0.0f;
    return EnumValueToNormalized(parameter->GetEnumList(), StringToInt(parameter->GetValueText(), 10));
}

void control_mapper_bmc_enum::OnParameterValue()
{
    if (!control_) return;
    if (mode_ == kModeRotary) {
        // The parameter may settle on an entry's own place; passing that back during a turn would
        // make the face jump away from where the user holds it.
        if (setting_) return;  // the face already shows where it was turned to
        has_last_position_ = false;
        control_->SetValue(ListPosition());
    } else if (!entry_.IsEmpty()) {
        control_->SetValue(IsEntrySelected() ? 1.0f : 0.0f);
    }
}

float control_mapper_bmc_enum::GetValue()
{
    // The turned position holds until the parameter changes from elsewhere, which clears it in
    // OnParameterValue.
    if (mode_ == kModeRotary) return has_last_position_ ? last_position_ : ListPosition();
    if (!control_) return 0.0f;
    return IsEntrySelected() ? 1.0f : 0.0f;
}

void control_mapper_bmc_enum::SetValue(float value)
{
    generic_parameter* parameter = GetParameter();
    if (mode_ == kModeRotary) {
        last_position_ = value;
        has_last_position_ = true;
        if (control_) control_->SetValue(value);  // shows where it was turned to, not the entry's place
        if (!parameter) return;
        setting_ = true;
        parameter->SetNormalized(value);
        setting_ = false;
        return;
    }
    if (!entry_.IsEmpty()) {
        // A radio button is not switched off by releasing it.
        if (control_ && parameter && value > 0.0f) parameter->SetValueText(entry_);
        return;
    }
    if (control_) control_->SetValue(value);
    // Steps on the press; the release arrives as 0 and just updates the face.
    if (value > 0.0f && (mode_ == kModeNext || mode_ == kModePrevious)) StepEntry(mode_ == kModeNext);
}

void control_mapper_bmc_enum::StepEntry(bool forward)
{
    generic_parameter* parameter = GetParameter();
    if (!parameter) return;
    const int current = StringToInt(parameter->GetValueText(), 10);
    it_enum_list it(parameter->GetEnumList());
    bool found = false;
    bool have_any = false;
    int first = 0;
    int previous = 0;
    int chosen = 0;
    bool chosen_set = false;
    // One pass serves both directions. With the entries 1, 3, 7 and current value 3, next gives 7
    // and previous gives 1. The forward test stands before the match test, so the matching entry
    // cannot choose itself.
    for (it.First(); !it.IsDone(); it.Next()) {
        const int value = it.Current()->value;
        if (!have_any) first = value;
        if (forward && found && !chosen_set) {
            chosen = value;
            chosen_set = true;
        }
        if (value == current && !found) {
            found = true;
            if (!forward && have_any) {
                chosen = previous;
                chosen_set = true;
            }
        }
        previous = value;
        have_any = true;
    }
    if (!have_any) return;
    // Past either end, or a value that is not in the list, wraps round.
    if (!chosen_set) chosen = forward ? first : previous;
    CString text;
    text.Format(u"%d", chosen);
    parameter->SetValueText(text);
}

void control_mapper_bmc_enum::GetHint(CString& hint)
{
    generic_parameter* parameter = GetParameter();
    if (parameter)
        parameter->GetHint(hint);
    else
        hint.Empty();
}
