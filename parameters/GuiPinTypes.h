#pragma once
// The typed GUI pins: GuiPinIn<T> watches one variable, GuiPinOut<T> holds
// the value, and the array pins carry one value per voice. T is bool, int,
// float, double, wide text (CString) or MpBlob; enumerations use the int
// pins. ClassFactory makes the right pin for a datatype code. GUI thread.
#include <array>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/PinTypes.h"
#include "parameters/GuiPin.h"
#include "parameters/TypedValues.h"
#include "parameters/control_std.h"
#include "parameters/variable.h"

namespace gui_pin_detail {

template <typename T>
void* MallocRaw(const T& value, int32_t& length)
{
    if constexpr (std::is_same_v<T, CString> || std::is_same_v<T, MpBlob>) {
        return RawValueCopy(value, length);
    } else {
        length = static_cast<int32_t>(sizeof(T));
        void* block = std::malloc(sizeof(T));
        if (block) std::memcpy(block, &value, sizeof(T));
        return block;
    }
}

template <typename T>
T FromRaw(const void* bytes, int32_t length)
{
    if constexpr (std::is_same_v<T, bool>) {
        bool v = false;
        FromRawValue(bytes, length, v);
        return v;
    } else {
        T v{};
        FromRawValue(bytes, length, v);
        return v;
    }
}

template <typename T>
T FromText(const CString& text)
{
    T v{};
    ParseValueText(text.GetString(), v);
    return v;
}

}  // namespace gui_pin_detail

// An input pin: it watches one variable of (T, MetaData_none); unconnected,
// the static default.
template <typename T>
class GuiPinIn : public control_std<T, MetaData_none>, public GuiPin {
public:
    GuiPinIn() = default;
    ~GuiPinIn() override { LeavePrivateDefault(); }

    // Connected: the watched variable takes the value (this pin as source)
    // and this pin's delegates run. Unconnected: a private default variable
    // holding the value is made and connected to.
    void SetValueText(const CString& text) override
    {
        const T value = gui_pin_detail::FromText<T>(text);
        if (this->IsConnected()) {
            this->m_feature->SetValue(value, this);
            OnValueChanged();
            return;
        }
        auto* own = new gui_default_variable<T, MetaData_none>();
        own->StoreValue(value);
        private_default_ = own;
        this->ConnectTo(own);
    }
    // Every control of the watched variable is told, this pin too;
    // unconnected, the write reaches the static default and is lost.
    void SetValueRaw(const void* bytes, int32_t length, int) override
    {
        this->m_feature->SetValue(gui_pin_detail::FromRaw<T>(bytes, length), nullptr);
    }
    void GetValueRaw(void*& bytes, int32_t& length, int) override
    {
        bytes = gui_pin_detail::MallocRaw(this->m_feature->GetValue(), length);
    }
    int32_t GetDatatype() const override { return ::GetDatatype<T>(); }
    int32_t GetDirection() const override { return DR_IN; }

    // A private default made by SetValueText is left (and so destroyed)
    // before another feature is watched.
    bool ConnectTo(generic_feature* feature) override
    {
        if (feature != private_default_) LeavePrivateDefault();
        return control_std<T, MetaData_none>::ConnectTo(feature);
    }
    void OnValueChanged() override { NotifyUpdate(); }
    void OnFeatureGone() override
    {
        private_default_ = nullptr;
        control_std<T, MetaData_none>::OnFeatureGone();
        NotifyDisconnect();
    }
    void OnConnected() override {}
    bool BindTo(generic_feature* feature) override
    {
        if (feature == this->m_feature) return this->IsConnected();
        if (this->IsConnected() && this->m_feature != private_default_) this->Disconnect();
        return ConnectTo(feature);
    }

private:
    void LeavePrivateDefault()
    {
        if (!private_default_ || this->m_feature != private_default_) return;
        private_default_ = nullptr;
        generic_feature* own = this->m_feature;
        this->m_feature = &variable_dummy<T, MetaData_none>::Default();
        own->RemoveControl(this);  // destroys it when it was its last control
    }

    generic_feature* private_default_ = nullptr;
};

// An output pin: it holds the value. While it notifies, further writes to
// it are ignored (its busy flag).
template <typename T>
class GuiPinOut : public variable<T, MetaData_none>, public GuiPin {
public:
    GuiPinOut() = default;
    explicit GuiPinOut(const T& value) : variable<T, MetaData_none>(value) {}

    void SetValue(const T& value, generic_control* source) override
    {
        if (busy_) return;
        busy_ = true;
        if (!ValuesEqual(value, this->m_value)) {
            this->m_value = value;
            this->OnChanged();
            this->NotifyControls(source);
        }
        busy_ = false;
    }
    // The same without the pin's own delegates.
    void SetValueNoHook(const T& value) override
    {
        if (busy_) return;
        busy_ = true;
        if (!ValuesEqual(value, this->m_value)) {
            this->m_value = value;
            this->NotifyControls(nullptr);
        }
        busy_ = false;
    }
    void OnChanged() override { NotifyUpdate(); }
    void RemoveControl(generic_control* control) override
    {
        variable<T, MetaData_none>::RemoveControl(control);
        NotifyDisconnect();
    }

    void SetValueText(const CString& text) override { SetValue(gui_pin_detail::FromText<T>(text), nullptr); }
    void SetValueRaw(const void* bytes, int32_t length, int) override
    {
        SetValueNoHook(gui_pin_detail::FromRaw<T>(bytes, length));
    }
    void GetValueRaw(void*& bytes, int32_t& length, int) override
    {
        bytes = gui_pin_detail::MallocRaw(this->m_value, length);
    }
    int32_t GetDatatype() const override { return ::GetDatatype<T>(); }
    int32_t GetDirection() const override { return DR_OUT; }
    bool IsBusy() const { return busy_; }

private:
    bool busy_ = false;
};

template <typename T, int N>
class StoragePolicyInput;

// One value per voice.
template <typename T, int N>
class StoragePolicyOutput : public generic_feature {
public:
    // Stores a changed value and runs OnPinUpdate(voice) on the delegates of
    // every connected input array pin, in connection order.
    void SetVoiceValue(int voice, const T& value);
    const T& GetVoiceValue(int voice) const { return values_[static_cast<size_t>(voice)]; }
    virtual void NotifyVoice(int voice) = 0;
    void NotifyControls(generic_control*) override {}
    void OnChanged() override {}

protected:
    std::array<T, static_cast<size_t>(N)> values_{};
};

// Watches one StoragePolicyOutput of the same T.
template <typename T, int N>
class StoragePolicyInput : public generic_control {
public:
    ~StoragePolicyInput() override
    {
        if (output_) output_->RemoveControl(this);
    }
    void OnFeatureGone() override { output_ = nullptr; }
    generic_feature* GetFeature() const override { return output_; }
    bool IsConnected() const override { return output_ != nullptr; }
    virtual void NotifyVoiceUpdate(int voice) = 0;

protected:
    StoragePolicyOutput<T, N>* output_ = nullptr;
};

template <typename T, int N>
void StoragePolicyOutput<T, N>::SetVoiceValue(int voice, const T& value)
{
    if (voice < 0 || voice >= N) return;
    T& stored = values_[static_cast<size_t>(voice)];
    if (ValuesEqual(stored, value)) return;
    stored = value;
    const std::vector<generic_control*> snapshot = m_controls;
    const std::shared_ptr<bool> alive = AliveToken();
    for (generic_control* control : snapshot) {
        if (!*alive) return;
        if (!IsListed(control)) continue;
        if (auto* input = dynamic_cast<StoragePolicyInput<T, N>*>(control)) input->NotifyVoiceUpdate(voice);
    }
}

template <typename T, template <typename, int> class Policy, int N>
class GuiArrayPin;

// An output array pin.
template <typename T, int N>
class GuiArrayPin<T, StoragePolicyOutput, N> : public GuiPin, public StoragePolicyOutput<T, N> {
public:
    void NotifyVoice(int voice) override
    {
        if (voice >= 0 && voice < N) NotifyUpdateVoice(voice);
    }
    void SetValueText(const CString&) override {}
    // Stores the voice's value; this pin's own delegates do not run.
    void SetValueRaw(const void* bytes, int32_t length, int voice) override
    {
        this->SetVoiceValue(voice, gui_pin_detail::FromRaw<T>(bytes, length));
    }
    void GetValueRaw(void*& bytes, int32_t& length, int voice) override
    {
        const T zero{};
        bytes = gui_pin_detail::MallocRaw(voice >= 0 && voice < N ? this->GetVoiceValue(voice) : zero, length);
    }
    int32_t GetDatatype() const override { return ::GetDatatype<T>(); }
    int32_t GetDirection() const override { return DR_OUT; }
    bool IsArray() const override { return true; }
};

// An input array pin.
template <typename T, int N>
class GuiArrayPin<T, StoragePolicyInput, N> : public GuiPin, public StoragePolicyInput<T, N> {
public:
    // Watches an output array pin of the same T and runs every delegate for
    // each voice, 0 first. Any other feature is refused.
    bool ConnectTo(generic_feature* feature) override
    {
        auto* output = dynamic_cast<StoragePolicyOutput<T, N>*>(feature);
        if (!output) return false;
        this->output_ = output;
        generic_control::ConnectTo(feature);
        for (int voice = 0; voice < N; ++voice) NotifyUpdateVoice(voice);
        return true;
    }
    void OnValueChanged() override {}
    void OnConnected() override {}
    void NotifyVoiceUpdate(int voice) override { NotifyUpdateVoice(voice); }

    void SetValueText(const CString&) override {}
    // The connected output takes the value (telling every input on it, this
    // one too), then runs its own delegates; unconnected: nothing.
    void SetValueRaw(const void* bytes, int32_t length, int voice) override
    {
        StoragePolicyOutput<T, N>* output = this->output_;
        if (!output || voice < 0 || voice >= N) return;
        output->SetVoiceValue(voice, gui_pin_detail::FromRaw<T>(bytes, length));
        if (this->output_ == output) output->NotifyVoice(voice);
    }
    void GetValueRaw(void*& bytes, int32_t& length, int voice) override
    {
        const T zero{};
        const bool known = this->output_ && voice >= 0 && voice < N;
        bytes = gui_pin_detail::MallocRaw(known ? this->output_->GetVoiceValue(voice) : zero, length);
    }
    int32_t GetDatatype() const override { return ::GetDatatype<T>(); }
    int32_t GetDirection() const override { return DR_IN; }
    bool IsArray() const override { return true; }
};

class ClassFactory {
public:
    // A new pin the caller owns: direction 1 an output, any other an input;
    // array: one value per voice.
    virtual IGuiPin* Create(int direction, bool array) const = 0;

protected:
    ~ClassFactory() = default;
};

template <typename T>
class ClassFactoryImp final : public ClassFactory {
public:
    IGuiPin* Create(int direction, bool array) const override
    {
        if (array && direction == DR_OUT) return new GuiArrayPin<T, StoragePolicyOutput, kGuiPinVoices>();
        if (array) return new GuiArrayPin<T, StoragePolicyInput, kGuiPinVoices>();
        if (direction == DR_OUT) return new GuiPinOut<T>();
        return new GuiPinIn<T>();
    }
};

// 0 and 8 int, 1 text, 3 double, 4 bool, 6 float, 10 blob; null for any
// other code.
const ClassFactory* GetClassFactory(int32_t datatype);
