/*
 * Runs the delegates of GUI pins, keeps pins under their owners' indices and picks the factory for
 * a datatype. An update without a voice goes out as voice 0 through the same loop that array pins
 * use, and GuiPinUpdateDelegate_C hands it on to the owner's OnGuiPinChange. A pin releases its
 * delegates when destroyed, while an owner deletes just the pins added as owned; Register adds
 * them as not owned.
 */
#include "parameters/GuiPin.h"
#include "parameters/GuiPinTypes.h"

void GuiPinUpdateDelegate_C::OnPinUpdate(int voice)
{
    if (owner_) owner_->OnGuiPinChange(index_, voice);
}

bool RawSizeFits(int32_t datatype, int32_t length)
{
    // These are lower bounds: 4 bytes or more hold an int, 3 do not, and a negative length fits no
    // type.
    switch (datatype) {
    case DT_BOOL:
        return length >= 1;
    case DT_ENUM:
    case DT_INT:
    case DT_FLOAT:
        return length >= 4;
    case DT_DOUBLE:
        return length >= 8;
    case DT_STRING:
    case DT_BLOB:
        return length >= 0;
    default:
        return false;
    }
}

GuiPin::~GuiPin()
{
    for (IGuiPinUpdateDelegate* d : delegates_) d->Release();
}

void GuiPin::Register(HasGuiPins* owner, int index, IGuiPinUpdateDelegate* delegate)
{
    if (owner) owner->AddPin(index, this, false);
    if (delegate) AddUpdateDelegate(delegate);
}

void GuiPin::AddUpdateDelegate(IGuiPinUpdateDelegate* delegate)
{
    if (delegate) delegates_.push_back(delegate);
}

void GuiPin::NotifyUpdate()
{
    NotifyUpdateVoice(0);
}

void GuiPin::NotifyUpdateVoice(int voice)
{
    // The size is read again at each step, so a delegate added by a running one is called in the
    // same pass; push_back could invalidate the iterators of a range-for.
    for (size_t i = 0; i < delegates_.size(); ++i) delegates_[i]->OnPinUpdate(voice);
}

void GuiPin::NotifyDisconnect()
{
    for (size_t i = 0; i < delegates_.size(); ++i)
        if (delegates_[i]->OnPinDisconnect()) return;
}

HasGuiPins::~HasGuiPins()
{
    for (auto& [index, entry] : pins_)
        if (entry.owned) delete entry.pin;
}

void HasGuiPins::AddPin(int index, IGuiPin* pin, bool owned)
{
    if (!pin) return;
    // A refused pin that is not owned stays alive but unlisted, and Register still gives it its
    // delegate.
    if (!pins_.try_emplace(index, Entry{pin, owned}).second && owned) delete pin;
}

IGuiPin* HasGuiPins::GetPin(int index) const
{
    auto it = pins_.find(index);
    return it == pins_.end() ? nullptr : it->second.pin;
}

std::vector<int> HasGuiPins::PinIndices() const
{
    std::vector<int> indices;
    indices.reserve(pins_.size());
    for (const auto& [index, entry] : pins_) indices.push_back(index);
    return indices;
}

namespace {
// Stateless, so one constant per type is enough; GetClassFactory lends its address.
const ClassFactoryImp<int32_t> kIntFactory;
const ClassFactoryImp<CString> kTextFactory;
const ClassFactoryImp<double> kDoubleFactory;
const ClassFactoryImp<bool> kBoolFactory;
const ClassFactoryImp<float> kFloatFactory;
const ClassFactoryImp<MpBlob> kBlobFactory;
}  // namespace

const ClassFactory* GetClassFactory(int32_t datatype)
{
    switch (datatype) {
    case DT_ENUM:
    case DT_INT:
        return &kIntFactory;
    case DT_STRING:
        return &kTextFactory;
    case DT_DOUBLE:
        return &kDoubleFactory;
    case DT_BOOL:
        return &kBoolFactory;
    case DT_FLOAT:
        return &kFloatFactory;
    case DT_BLOB:
        return &kBlobFactory;
    default:
        return nullptr;
    }
}
