/*
 * Keeps one pin for each pair of parameter handle and field, made at the first connection and
 * shared by later ones, and links it to the widgets' controls. A change from the host goes through
 * OnParameterFieldChanged into the pin; a change of the pin comes back through its delegate to
 * WriteBack, which sets the host parameter's field. The entry's busy flag keeps the first path
 * from feeding the second.
 */
#include "parameters/GuiPatchAutomator.h"

#include <cstdlib>

#include "parameters/GuiPinTypes.h"
#include "parameters/generic_feature.h"

GuiPatchAutomator::GuiPatchAutomator(IGuiHost* host) : host_(host)
{
    if (host_) host_->RegisterClient(this);
}

GuiPatchAutomator::~GuiPatchAutomator()
{
    // Unregistering comes first, so that the host no longer has this client while its pins are
    // being deleted.
    if (host_) host_->UnregisterClient(this);
    // Every pin is registered under the index of its making, not owned.
    for (int index = registered_ - 1; index >= 0; --index) delete GetPin(index);
}

GuiPatchAutomator::Entry* GuiPatchAutomator::Find(int32_t handle, int32_t field)
{
    auto it = entries_.find({handle, field});
    return it == entries_.end() ? nullptr : &it->second;
}

IGuiPin* GuiPatchAutomator::FindFieldPin(int32_t handle, int32_t field) const
{
    auto it = entries_.find({handle, field});
    return it == entries_.end() ? nullptr : it->second.pin;
}

GuiPatchAutomator::Entry* GuiPatchAutomator::MakePin(int32_t handle, int32_t field, bool polyphonic)
{
    IGuiHostParameter* parameter = nullptr;
    if (!host_ || host_->GetParameter(handle, parameter) != 0 || !parameter) return nullptr;
    int32_t type = -1;
    parameter->GetFieldType(field, type);
    bool many = false;
    parameter->IsPolyphonic(many);
    const ClassFactory* factory = GetClassFactory(type);
    if (!factory) {
        // The parameter obtained from GetParameter has to be released on each way out, this early
        // one included.
        parameter->Release();
        return nullptr;
    }
    IGuiPin* pin = factory->Create(DR_OUT, polyphonic);
    Entry& entry = entries_[{handle, field}];
    entry.pin = pin;
    // The parameter's own polyphony sets how many voices are read, while the caller's flag picks
    // the kind of pin and delegate.
    const int voices = many ? kGuiPinVoices : 1;
    for (int voice = 0; voice < voices; ++voice) {
        void* bytes = nullptr;
        int32_t size = 0;
        parameter->GetFieldRaw(field, voice, bytes, size);
        parameter->GetFieldSize(field, voice, size);
        pin->SetValueRaw(bytes, size, voice);
        // GetFieldRaw hands over a malloc buffer for each voice, which is freed here once the pin
        // has taken its value.
        std::free(bytes);
    }
    parameter->Release();
    IGuiPinUpdateDelegate* delegate =
        polyphonic ? static_cast<IGuiPinUpdateDelegate*>(new GuiPinUpdateDelegate_D<GuiPatchAutomator>(
                         this, &GuiPatchAutomator::OnVoicePinChanged, handle, field))
                   : static_cast<IGuiPinUpdateDelegate*>(new GuiPinUpdateDelegate_B<GuiPatchAutomator>(
                         this, &GuiPatchAutomator::OnPinChanged, handle, field));
    // Registration follows the loading of the starting values, so these are not written back to
    // the host as if a widget had changed them. The index counts up from pin to pin, and the
    // destructor relies on that to find them all.
    pin->Register(this, registered_++, delegate);
    return &entry;
}

bool GuiPatchAutomator::ConnectControl(int32_t handle, int32_t field, int32_t /*datatype*/, generic_control* control,
                                       bool polyphonic)
{
    if (!control) return false;
    Entry* entry = Find(handle, field);
    // An existing pin is reused as it is; the polyphonic argument matters only when the pin is
    // made here.
    if (!entry) entry = MakePin(handle, field, polyphonic);
    if (!entry) return false;
    auto* feature = dynamic_cast<generic_feature*>(entry->pin);
    return feature && control->ConnectTo(feature);
}

bool GuiPatchAutomator::BindParameterField(int32_t handle, int32_t field, IGuiPin* widget_pin, bool polyphonic)
{
    auto* control = dynamic_cast<generic_control*>(widget_pin);
    if (!control) return false;
    return ConnectControl(handle, field, widget_pin->GetDatatype(), control, polyphonic);
}

void GuiPatchAutomator::OnParameterFieldChanged(int32_t handle, int32_t field, int32_t voice, const void* data,
                                                int32_t size)
{
    Entry* entry = Find(handle, field);
    // A change that arrives for the same key while the pin is still being written is dropped,
    // which ends any recursion through the widgets.
    if (!entry || entry->busy) return;
    entry->busy = true;
    entry->pin->SetValueRaw(data, size, voice);
    // The pin's write may have reached a widget that removed the key's
    // entry; look it up again.
    if (Entry* again = Find(handle, field)) again->busy = false;
}

void GuiPatchAutomator::WriteBack(int handle, int field, int voice)
{
    Entry* entry = Find(handle, field);
    // While busy is set, the pin's new value came from the host, so sending it back would only
    // echo it. A widget's own change finds busy clear and goes through.
    if (!entry || entry->busy || !host_) return;
    void* bytes = nullptr;
    int32_t size = 0;
    entry->pin->GetValueRaw(bytes, size, voice);
    IGuiHostParameter* parameter = nullptr;
    if (host_->GetParameter(handle, parameter) == 0 && parameter) {
        parameter->SetFieldRaw(field, voice, bytes, size);
        parameter->Release();
    }
    std::free(bytes);
}

void GuiPatchAutomator::OnPinChanged(int handle, int field)
{
    // The delegate of a pin that is not polyphonic carries no voice, so its value goes to voice 0.
    WriteBack(handle, field, 0);
}

void GuiPatchAutomator::OnVoicePinChanged(int handle, int field, int voice)
{
    WriteBack(handle, field, voice);
}
