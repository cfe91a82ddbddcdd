#pragma once
// GUI pins: the value endpoints of panel objects, module GUIs and the patch
// automator. A pin speaks a type-free interface (text, raw bytes, a datatype
// code) beside its typed variable or control; its owner keeps it under an
// index, and update delegates run when it changes or is disconnected.
// GUI thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/text/CString.h"

class HasGuiPins;
class generic_feature;

// Voices of an array pin: one value per MIDI key.
inline constexpr int kGuiPinVoices = 128;

class IGuiPinUpdateDelegate {
public:
    virtual ~IGuiPinUpdateDelegate() = default;
    // Destroys the delegate.
    virtual void Release() { delete this; }
    virtual void OnPinUpdate(int voice) = 0;
    // True: handled (the delegate may have destroyed the pin).
    virtual bool OnPinDisconnect() { return false; }
};

// member() on every update; the voice is not passed.
template <class T>
class GuiPinUpdateDelegate_A final : public IGuiPinUpdateDelegate {
public:
    GuiPinUpdateDelegate_A(T* object, void (T::*member)()) : object_(object), member_(member) {}
    void OnPinUpdate(int) override { (object_->*member_)(); }

private:
    T* object_;
    void (T::*member_)();
};

// member(a, b) on every update; the voice is not passed.
template <class T>
class GuiPinUpdateDelegate_B final : public IGuiPinUpdateDelegate {
public:
    GuiPinUpdateDelegate_B(T* object, void (T::*member)(int, int), int a, int b)
        : object_(object), member_(member), a_(a), b_(b)
    {}
    void OnPinUpdate(int) override { (object_->*member_)(a_, b_); }

private:
    T* object_;
    void (T::*member_)(int, int);
    int a_, b_;
};

// The owner's OnGuiPinChange(index, voice).
class GuiPinUpdateDelegate_C final : public IGuiPinUpdateDelegate {
public:
    GuiPinUpdateDelegate_C(HasGuiPins* owner, int index) : owner_(owner), index_(index) {}
    void OnPinUpdate(int voice) override;

private:
    HasGuiPins* owner_;
    int index_;
};

// member(a, b, voice).
template <class T>
class GuiPinUpdateDelegate_D final : public IGuiPinUpdateDelegate {
public:
    GuiPinUpdateDelegate_D(T* object, void (T::*member)(int, int, int), int a, int b)
        : object_(object), member_(member), a_(a), b_(b)
    {}
    void OnPinUpdate(int voice) override { (object_->*member_)(a_, b_, voice); }

private:
    T* object_;
    void (T::*member_)(int, int, int);
    int a_, b_;
};

// Nothing on updates; member() when the pin is disconnected.
template <class T>
class GuiPinDisconnectDelegate final : public IGuiPinUpdateDelegate {
public:
    GuiPinDisconnectDelegate(T* object, bool (T::*member)()) : object_(object), member_(member) {}
    void OnPinUpdate(int) override {}
    bool OnPinDisconnect() override { return (object_->*member_)(); }

private:
    T* object_;
    bool (T::*member_)();
};

class IGuiPin {
public:
    virtual ~IGuiPin() = default;
    virtual void SetValueText(const CString& text) = 0;
    // Fixed-size values read their first bytes: a block shorter than the
    // type's raw form reads as the type's zero (RawSizeFits tells).
    virtual void SetValueRaw(const void* bytes, int32_t length, int voice) = 0;
    // A block allocated with malloc for the caller to free (null for an
    // empty text or blob), and its length.
    virtual void GetValueRaw(void*& bytes, int32_t& length, int voice) = 0;
    virtual void Register(HasGuiPins* owner, int index, IGuiPinUpdateDelegate* delegate) = 0;
    virtual int32_t GetDatatype() const = 0;
    // 0 input, 1 output.
    virtual int32_t GetDirection() const = 0;
    virtual bool IsArray() const { return false; }
    // An input pin leaves what it watches (its own default too) and watches
    // the feature instead; false when it cannot (outputs, another type).
    virtual bool BindTo(generic_feature*) { return false; }
};

// Whether a raw block of that length carries a whole value of the datatype
// (text and blob: any length of 0 or more).
bool RawSizeFits(int32_t datatype, int32_t length);

class GuiPin : public IGuiPin {
public:
    GuiPin() = default;
    GuiPin(const GuiPin&) = delete;
    GuiPin& operator=(const GuiPin&) = delete;
    // Releases every delegate.
    ~GuiPin() override;

    // AddPin(index, this, not owned) on the owner, then the delegate.
    void Register(HasGuiPins* owner, int index, IGuiPinUpdateDelegate* delegate) override;
    // The pin owns the delegate from here on.
    void AddUpdateDelegate(IGuiPinUpdateDelegate* delegate);
    // OnPinUpdate(0) on every delegate, in the order added.
    void NotifyUpdate();
    // OnPinDisconnect on the delegates in order, stopping right after the
    // first that answers true (it may have destroyed this pin).
    void NotifyDisconnect();
    size_t DelegateCount() const { return delegates_.size(); }

protected:
    // OnPinUpdate(voice) on every delegate.
    void NotifyUpdateVoice(int voice);

private:
    std::vector<IGuiPinUpdateDelegate*> delegates_;  // owned
};

// An owner of GUI pins, by index.
class HasGuiPins {
public:
    HasGuiPins() = default;
    HasGuiPins(const HasGuiPins&) = delete;
    HasGuiPins& operator=(const HasGuiPins&) = delete;
    // Destroys the pins it owns.
    virtual ~HasGuiPins();
    // A pin of this owner changed (update delegate C); nothing in the base.
    virtual void OnGuiPinChange(int /*index*/, int /*voice*/) {}
    virtual void Reserved() {}

    // An index already present keeps its first pin (a new owned pin is then
    // destroyed).
    void AddPin(int index, IGuiPin* pin, bool owned);
    IGuiPin* GetPin(int index) const;
    int GetPinCount() const { return static_cast<int>(pins_.size()); }
    // Pins by index, ascending.
    std::vector<int> PinIndices() const;

private:
    struct Entry {
        IGuiPin* pin;
        bool owned;
    };
    std::map<int, Entry> pins_;
};
