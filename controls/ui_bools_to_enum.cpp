/*
 * Shows an enumeration as one bool per list entry and turns a bool set true back into a value.
 * Pins and entries are paired purely by position, so the pin order must follow the list order. A
 * value update refreshes the bools, a list update rebuilds the pins, and an edited bool writes the
 * value and then refreshes the others.
 */
#include "controls/ui_bools_to_enum.h"

#include <new>

#include "controls/ExtraPins.h"
#include "document/CPlugSdk2Dynamic.h"
#include "document/EnumList.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(ui_bools_to_enum, CUG, 1)

CUG* ui_bools_to_enum::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_bools_to_enum(type);
}

void ui_bools_to_enum::Attach(bool loaded)
{
    CUG::Attach(loaded);
    if (loaded) Update();
}

void ui_bools_to_enum::BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator)
{
    if (pin_id == PN_VALUE) decorator->SetGuiControl(&value_);
}

CString ui_bools_to_enum::List() const
{
    return value_.GetVariable()->GetMetaData().GetEnumList();
}

void ui_bools_to_enum::Update()
{
    const int current = value_.GetValue();
    const std::vector<IPlug*> extra = ExtraPins(*this);
    it_enum_list entries(List());
    size_t n = 0;
    for (entries.First(); !entries.IsDone() && n < extra.size(); entries.Next(), ++n) {
        auto* bool_variable = dynamic_cast<UiBoolVariable*>(extra[n]->GetGuiVariable());
        if (!bool_variable) return;
        // The entry's value counts, not its position: with entries valued 0, 5 and 10 and a
        // current value of 5, the second bool is true. A value that matches no entry leaves them
        // all false.
        bool_variable->SetValueNoHook(entries.Current()->value == current);
    }
}

void ui_bools_to_enum::OnFeatureUpdate(generic_control* control)
{
    // The flag turns away updates of the value that arrive while one is still being copied to the
    // bools; OnFeatureUpdate2 tests it for list updates too.
    if (control != &value_ || transferring_) return;
    TransferGuard guard(transferring_);
    Update();
}

void ui_bools_to_enum::OnFeatureUpdate2(generic_control* control)
{
    if (control == &value_ && !transferring_) RebuildPins();
}

void ui_bools_to_enum::RebuildPins()
{
    const std::vector<IPlug*> extra = ExtraPins(*this);
    it_enum_list entries(List());
    size_t n = 0;
    for (entries.First(); !entries.IsDone() && n < extra.size(); entries.Next(), ++n) {
        if (!dynamic_cast<UiBoolVariable*>(extra[n]->GetGuiVariable())) return;
        extra[n]->SetName(entries.Current()->text);
    }
    // Entries left over mean too few pins: with 2 pins and 5 entries the walk stopped at the third
    // entry, and the third to fifth each get a new pin.
    if (!entries.IsDone()) {
        for (; !entries.IsDone(); entries.Next())
            CPlugSdk2Dynamic::Create(this, entries.Current()->text, DT_BOOL, DR_OUT, false);
        OnPlugsChanged();
        return;
    }
    // The first pin past the list keeps its old name; unwired pins after it
    // go, from the end, up to the first one with a wire.
    if (n + 1 >= extra.size()) return;
    // With 3 entries and 6 pins, n is 3: indexes 5 and 4 go and 3 stays. Removing from the end
    // keeps the positions of the remaining pins, and so their pairing with the entries.
    for (size_t i = extra.size(); i-- > n + 1;) {
        if (extra[i]->GetWireCount() > 0) break;
        RemovePlug(extra[i]);
    }
    OnPlugsChanged();
}

void ui_bools_to_enum::OnFeatureEdited(generic_feature* feature)
{
    const std::vector<IPlug*> extra = ExtraPins(*this);
    it_enum_list entries(List());
    size_t n = 0;
    for (entries.First(); !entries.IsDone() && n < extra.size(); entries.Next(), ++n) {
        if (extra[n]->GetGuiVariable() != feature) continue;
        auto* bool_variable = dynamic_cast<UiBoolVariable*>(feature);
        const int entry = entries.Current()->value;
        // Turning a bool false selects nothing, and neither does setting the one whose entry is
        // already current.
        if (bool_variable && bool_variable->GetValue() && entry != value_.GetValue()) {
            value_.SetValue(EnumValue16(entry));
            // Brings the other bools in line, so that the entry chosen before does not stay true.
            Update();
        }
        return;
    }
    CUG::OnFeatureEdited(feature);
}
