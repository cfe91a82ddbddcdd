#pragma once
#include <cstdint>
#include <memory>

#include "engine/LookupTable.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

inline constexpr const char16_t* kEqualPowerCurveName = u"Equal Power Curve";
inline constexpr const char16_t* kSinEqualPowerCurveName = u"Sin Equal Power Curve";
inline constexpr const char16_t* kFadeLawList = u"Equal Intensity (0dB), Equal Power(+3dB), Sqr Root";
inline constexpr const char16_t* kFadeLawHint = u"Chooses different cross fade laws";
inline constexpr const char16_t* kBipolarRange = u"5,-5,5,-5";

// "Pan": places a mono signal between "Left Out" and "Right Out" (-5 V left,
// +5 V right) under one of three fade laws, with a "Volume" on the decibel
// law of the VCA (10 V unity, 0 V silence). Gain 1 is the left side's,
// gain 2 the right side's. A constant zero input or volume makes both
// outputs constant. Units of 10 V.
class ug_pan : public ug_module<ug_pan> {
public:
    enum Pin { PN_INPUT, PN_PAN, PN_LEFT_OUT, PN_RIGHT_OUT, PN_VOLUME, PN_FADE_LAW, PN_COUNT };
    enum FadeLaw : int16_t { kEqualIntensity = 0, kEqualPower = 1, kSqrRoot = 2 };
    static constexpr const char* kClassName = "ug_pan";
    // Defined before its first use: a constant expression may only call a
    // function already defined (clang holds to this).
    template <class M>
    static constexpr ModulePin<M> FadeLawPin(int id)
    {
        return {id,
                {.name = u"Fade Law",
                 .datatype = DT_ENUM,
                 .default_text = u"1",
                 .enum_list = kFadeLawList,
                 .flags = IO_MINIMISED,
                 .notes = kFadeLawHint},
                &M::fade_law_};
    }
    static constexpr auto Pins()
    {
        using M = ug_pan;
        return std::array{
            AudioIn<M>(PN_INPUT, u"Input", &M::input_, u"0", IO_LINEAR_INPUT, u"Audio signal input"),
            ModulePin<M>{PN_PAN,
                         {.name = u"Pan",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = kBipolarRange,
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"-5V = Left, +5V = Right"},
                         &M::control_},
            ModulePin<M>{PN_LEFT_OUT,
                         {.name = u"Left Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"5"},
                         &M::out1_},
            ModulePin<M>{PN_RIGHT_OUT,
                         {.name = u"Right Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"5"},
                         &M::out2_},
            AudioIn<M>(PN_VOLUME, u"Volume", &M::volume_, u"8", IO_AUDIO_NONLINEAR,
                       u"Controls the Volume of the input signal. 10 V = original volume, 0 V = silence"),
            FadeLawPin<M>(PN_FADE_LAW),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Pan", NAME_PAN, GROUP_MODIFIERS, MI_STRUCTURE_VIEW, &CreateInstance};

    // The fade position of a control value: 1 at -5 V and below, 0 at +5 V
    // and above (and for NaN).
    static float Position(float x) noexcept;
    // The "Volume" gain: the VCA's decibel table up to 10 V, its formula
    // above (at most the VCA's largest gain); 0 at or below 0 V and for NaN.
    float VolumeGain(float v) const noexcept;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    bool RequiresPolyphony() const override;

    float Gain1() const noexcept { return gain1_; }
    float Gain2() const noexcept { return gain2_; }
    // The shared tables it reads (after Open).
    const ULookup* FadeCurve() const noexcept { return curve_; }
    const ULookup* DecibelTable() const noexcept { return db_.get(); }

protected:
    // The curve the fade law reads: the square-root curve for "Equal
    // Power(+3dB)", the sine curve otherwise (law 0 reads none).
    void SelectCurve() noexcept;
    // The law's two gains at a control value.
    void UpdateGains(float x) noexcept;
    float Curve(float t) const noexcept { return curve_->GetValueInterpolated(t); }
    bool Bound() const noexcept;

    int16_t fade_law_ = kEqualPower;
    std::shared_ptr<ULookup> equal_power_;
    std::shared_ptr<ULookup> sin_power_;
    std::shared_ptr<ULookup> db_;
    const ULookup* curve_ = nullptr;
    float gain1_ = 0.0f;
    float gain2_ = 0.0f;
    float* input_ = nullptr;    // X-Mix: Input A
    float* control_ = nullptr;  // Pan, X-Mix: Mix
    float* out1_ = nullptr;     // Left Out, X-Mix: Signal Out
    float* out2_ = nullptr;
    float* volume_ = nullptr;

private:
    void StaticGain(int offset, int count) noexcept;
    void Static(int offset, int count) noexcept;
    template <bool kTable>
    void Modulated(int offset, int count) noexcept;
};

// "X-Mix": fades from "Input A" (Mix +5 V) to "Input B" (Mix -5 V) under the
// fade laws of "Pan". Gain 1 is Input B's, gain 2 Input A's.
class ug_cross_fade : public ug_pan {
public:
    enum Pin { PN_INPUT_A, PN_INPUT_B, PN_MIX, PN_SIGNAL_OUT, PN_FADE_LAW, PN_COUNT };
    static constexpr const char* kClassName = "ug_cross_fade";
    static constexpr auto Pins()
    {
        using M = ug_cross_fade;
        return std::array{
            AudioIn<M>(PN_INPUT_A, u"Input A", &M::input_, u"0", IO_LINEAR_INPUT),
            AudioIn<M>(PN_INPUT_B, u"Input B", &M::input_b_, u"0", IO_LINEAR_INPUT),
            ModulePin<M>{PN_MIX,
                         {.name = u"Mix",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = kBipolarRange,
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Varies the mix from +5V - Input A, to -5V - Input B"},
                         &M::control_},
            ModulePin<M>{PN_SIGNAL_OUT,
                         {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"5"},
                         &M::out1_},
            FadeLawPin<M>(PN_FADE_LAW),
        };
    }
    static ug_base* CreateInstance() { return new ug_cross_fade(); }
    ug_base* Create() override { return new ug_cross_fade(); }
    const char* GetClassName() const override { return kClassName; }
    void ListPins(PinList& pins) override { ListPinTable(pins, Pins(), *this); }
    static constexpr ModuleTypeRecord kType{u"X-Mix", NAME_X_MIX, GROUP_MODIFIERS, MI_STRUCTURE_VIEW, &CreateInstance};

    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    void StaticGain(int offset, int count) noexcept;
    void Static(int offset, int count) noexcept;
    template <bool kTable>
    void Modulated(int offset, int count) noexcept;

    float* input_b_ = nullptr;
};

static_assert(PinTableIsValid(ug_pan::Pins(), ug_pan::PN_COUNT));
static_assert(PinTableIsValid(ug_cross_fade::Pins(), ug_cross_fade::PN_COUNT));
