// GUI pins: text and raw writes on inputs, outputs and array pins, who is
// told, the busy flag, disconnect delegates, the class factories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parameters/GuiPinTypes.h"

namespace {

// Records the updates a pin's delegates see, as "name:voice".
struct Recorder {
    std::vector<std::string> calls;
    // The unnamed middle argument is the fixed 0 bound in Watch; the voice is supplied by the pin
    // at the time of the update.
    void Update(int name, int, int voice) { calls.push_back(std::to_string(name) + ":" + std::to_string(voice)); }
    void Watch(GuiPin& pin, int name)
    {
        pin.AddUpdateDelegate(new GuiPinUpdateDelegate_D<Recorder>(this, &Recorder::Update, name, 0));
    }
};

// Reads a pin through its raw form. GetValueRaw allocates the bytes and the caller frees them;
// with no bytes the result stays a default T, so a test cannot tell that case from a stored zero
// by the value alone.
template <class T>
T RawOf(IGuiPin& pin, int voice = 0, int32_t* length = nullptr)
{
    void* bytes = nullptr;
    int32_t size = 0;
    pin.GetValueRaw(bytes, size, voice);
    if (length) *length = size;
    T value{};
    if (bytes) FromRawValue(bytes, size, value);
    std::free(bytes);
    return value;
}

TEST(GuiPins, InputPinsWithoutAVariable)
{
    Recorder r;
    GuiPinIn<int32_t> pin;
    r.Watch(pin, 1);
    // A raw write is lost and tells nobody.
    const int32_t nine = 9;
    pin.SetValueRaw(&nine, 4, 0);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(pin.IsConnected());
    // Text makes a private variable holding the value.
    pin.SetValueText(u"7");
    EXPECT_EQ(r.calls, std::vector<std::string>{"1:0"});
    EXPECT_TRUE(pin.IsConnected());
    EXPECT_EQ(RawOf<int32_t>(pin), 7);
    pin.SetValueText(u"8");
    EXPECT_EQ(RawOf<int32_t>(pin), 8);
    // One update per text write: the second reuses the private variable and adds a single call.
    EXPECT_EQ(r.calls.size(), 2u);
    // Watching something else lets the private variable go.
    GuiPinOut<int32_t> out(3);
    EXPECT_TRUE(pin.ConnectTo(&out));
    EXPECT_EQ(RawOf<int32_t>(pin), 3);
    // Connecting drew the value 3 from the output and left this pin as its one control.
    EXPECT_EQ(out.Controls().size(), 1u);
}

TEST(GuiPins, WritesToAnInputReachTheVariableAndItsControls)
{
    GuiPinOut<float> variable(1.0f);
    GuiPinIn<float> a, b;
    Recorder r;
    r.Watch(a, 1);
    r.Watch(b, 2);
    r.Watch(variable, 9);
    a.ConnectTo(&variable);
    b.ConnectTo(&variable);
    // Connecting also runs delegates, so the record is emptied before the writes that matter.
    r.calls.clear();

    // Text: the variable's other controls, then this pin's own delegates.
    a.SetValueText(u"2.5");
    EXPECT_FLOAT_EQ(variable.GetValue(), 2.5f);
    // The variable's own delegates (9) run first, then the other input (2). The writer (1) is
    // passed over in that round and told last.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"9:0", "2:0", "1:0"}));
    // Raw: every control of the variable, this pin too.
    r.calls.clear();
    const float four = 4.0f;
    a.SetValueRaw(&four, 4, 0);
    // A raw write names no writer to pass over, so the inputs are told in the order they
    // connected.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"9:0", "1:0", "2:0"}));
    // An equal value tells nobody.
    r.calls.clear();
    a.SetValueRaw(&four, 4, 0);
    EXPECT_TRUE(r.calls.empty());
}

TEST(GuiPins, OutputPinsRawWritesRunNoOwnDelegateAndTheBusyFlagEndsEchoes)
{
    GuiPinOut<int32_t> out;
    GuiPinIn<int32_t> watcher;
    watcher.ConnectTo(&out);
    Recorder r;
    r.Watch(out, 1);
    r.Watch(watcher, 2);
    const int32_t five = 5;
    out.SetValueRaw(&five, 4, 0);
    EXPECT_EQ(out.GetValue(), 5);
    // A raw write to an output skips its own delegates and tells just the connected input. The
    // text write below runs the output's delegate first, then the input's.
    EXPECT_EQ(r.calls, std::vector<std::string>{"2:0"});
    r.calls.clear();
    out.SetValueText(u"6");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"1:0", "2:0"}));

    // A delegate writing the pin while it notifies is ignored.
    struct Echo {
        GuiPinOut<int32_t>* pin;
        // Runs inside the pin's own notification, while the busy flag is set, so 99 is dropped.
        void Write() { pin->SetValue(99, nullptr); }
    } echo{&out};
    out.AddUpdateDelegate(new GuiPinUpdateDelegate_A<Echo>(&echo, &Echo::Write));
    out.SetValue(7, nullptr);
    // Had the nested write been accepted, 99 would be left here. The flag must also be down again,
    // or later writes would be ignored too.
    EXPECT_EQ(out.GetValue(), 7);
    EXPECT_FALSE(out.IsBusy());
}

TEST(GuiPins, ArrayPinsCarryOneValuePerVoice)
{
    using Out = GuiArrayPin<float, StoragePolicyOutput, kGuiPinVoices>;
    using In = GuiArrayPin<float, StoragePolicyInput, kGuiPinVoices>;
    Out out;
    In a, b;
    Recorder r;
    r.Watch(a, 1);
    r.Watch(out, 9);
    ASSERT_TRUE(a.ConnectTo(&out));
    // Connecting an array pin sends one update per voice, from 0 to 127 in order.
    ASSERT_EQ(r.calls.size(), 128u);
    for (int v = 0; v < 128; ++v) EXPECT_EQ(r.calls[static_cast<size_t>(v)], "1:" + std::to_string(v));
    r.Watch(b, 2);
    b.ConnectTo(&out);
    // Drops the updates that came from connecting b.
    r.calls.clear();

    const float half = 0.5f;
    a.SetValueRaw(&half, 4, 5);
    // Array pins tell the inputs first, in connection order, and the output's own delegate last.
    // For single pins the variable's own delegate came first, so code must not count on one order
    // for both.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"1:5", "2:5", "9:5"}));
    EXPECT_FLOAT_EQ(RawOf<float>(b, 5), 0.5f);
    // The neighbouring voice is untouched.
    EXPECT_FLOAT_EQ(RawOf<float>(b, 4), 0.0f);
    r.calls.clear();
    a.SetValueRaw(&half, 4, 5);  // the value it holds: only the output's own
    EXPECT_EQ(r.calls, std::vector<std::string>{"9:5"});
    // The output's own raw write tells the inputs, not its delegates.
    r.calls.clear();
    const float one = 1.0f;
    out.SetValueRaw(&one, 4, 7);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"1:7", "2:7"}));
    // Text does nothing; voices outside the array are refused.
    out.SetValueText(u"3");
    a.SetValueRaw(&one, 4, 128);
    a.SetValueRaw(&one, 4, -1);
    // Still the two calls for voice 7: the text and both out-of-range voices added none. With 128
    // voices the last valid index is 127, so 128 is the first one refused.
    EXPECT_EQ(r.calls.size(), 2u);

    In unconnected;
    unconnected.SetValueRaw(&one, 4, 3);
    // An array input with no output to write to loses a raw write, just as a single input does,
    // and reads as zero.
    EXPECT_FLOAT_EQ(RawOf<float>(unconnected, 3), 0.0f);
    // Another value type is refused.
    GuiArrayPin<int32_t, StoragePolicyInput, kGuiPinVoices> other;
    EXPECT_FALSE(other.ConnectTo(&out));
}

TEST(GuiPins, DisconnectStopsAtTheFirstDelegateThatHandlesIt)
{
    struct Answer final : IGuiPinUpdateDelegate {
        Answer(std::string n, bool a, std::vector<std::string>& l) : name(std::move(n)), answer(a), log(l) {}
        void OnPinUpdate(int) override {}
        bool OnPinDisconnect() override
        {
            // The name is logged before the answer is returned, so a delegate that declines still
            // shows that it was asked.
            log.push_back(name);
            return answer;
        }
        std::string name;
        bool answer;
        std::vector<std::string>& log;
    };
    // Declared before the pin and so destroyed after it, because the delegates hold a reference to
    // this log.
    std::vector<std::string> log;
    GuiPinIn<bool> pin;
    pin.AddUpdateDelegate(new Answer("X", false, log));
    pin.AddUpdateDelegate(new Answer("Y", true, log));
    pin.AddUpdateDelegate(new Answer("Z", false, log));
    {
        GuiPinOut<bool> out;
        pin.ConnectTo(&out);
    }  // the variable goes
    // X declines and passes the question on, Y accepts and ends the round, so Z is never asked.
    EXPECT_EQ(log, (std::vector<std::string>{"X", "Y"}));
    EXPECT_FALSE(pin.IsConnected());
}

TEST(GuiPins, FactoriesAndRawForms)
{
    struct Case {
        int32_t datatype;
        int32_t pin_type;  // -1: no factory
    };
    // An enumeration shares the integer pin. The lookup also has to answer null for MIDI, for the
    // unused numbers between valid types and for a negative one, so a datatype cannot be taken as
    // an index unchecked.
    const Case cases[] = {{DT_ENUM, DT_INT},
                          {DT_STRING, DT_STRING},
                          {DT_MIDI, -1},
                          {DT_DOUBLE, DT_DOUBLE},
                          {DT_BOOL, DT_BOOL},
                          {DT_FSAMPLE, -1},
                          {DT_FLOAT, DT_FLOAT},
                          {7, -1},
                          {DT_INT, DT_INT},
                          {9, -1},
                          {DT_BLOB, DT_BLOB},
                          {11, -1},
                          {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datatype);
        const ClassFactory* factory = GetClassFactory(c.datatype);
        // A factory must exist exactly when a pin type is expected. The assertion ends the whole
        // test on a mismatch, so the code below never uses a missing factory.
        ASSERT_EQ(factory != nullptr, c.pin_type >= 0);
        if (!factory) continue;
        for (int direction : {DR_IN, DR_OUT}) {
            for (bool array : {false, true}) {
                // The factory hands over a new pin, which the unique_ptr destroys on each pass.
                std::unique_ptr<IGuiPin> pin(factory->Create(direction, array));
                EXPECT_EQ(pin->GetDatatype(), c.pin_type);
                EXPECT_EQ(pin->GetDirection(), direction);
                EXPECT_EQ(pin->IsArray(), array);
            }
        }
    }
    GuiPinOut<CString> text(CString(u"ab"));
    int32_t length = 0;
    EXPECT_EQ(RawOf<CString>(text, 0, &length), u"ab");
    // Two UTF-16 units of two bytes each; no terminator is counted.
    EXPECT_EQ(length, 4);
    GuiPinOut<bool> flag(true);
    EXPECT_TRUE(RawOf<bool>(flag, 0, &length));
    EXPECT_EQ(length, 1);
    GuiPinOut<double> wide(2.25);
    EXPECT_DOUBLE_EQ(RawOf<double>(wide, 0, &length), 2.25);
    EXPECT_EQ(length, 8);

    // The smallest raw size accepted per datatype. The loop tries that size and one byte less, so
    // for strings and blobs it checks that 0 passes and -1 does not.
    const std::pair<int32_t, int32_t> fits[] = {{DT_BOOL, 1},   {DT_INT, 4},    {DT_FLOAT, 4},
                                                {DT_DOUBLE, 8}, {DT_STRING, 0}, {DT_BLOB, 0}};
    for (const auto& [datatype, least] : fits) {
        EXPECT_TRUE(RawSizeFits(datatype, least)) << datatype;
        EXPECT_FALSE(RawSizeFits(datatype, least - 1)) << datatype;
    }
    // MIDI has no raw form here, so even a generous size is refused.
    EXPECT_FALSE(RawSizeFits(DT_MIDI, 100));
}

TEST(GuiPins, OwnersKeepTheirFirstPinAndDestroyTheOwnedOnes)
{
    auto owner = std::make_unique<HasGuiPins>();
    GuiPinIn<int32_t> borrowed;
    // Registers the pin under index 3 without giving up ownership, unlike the two AddPin calls
    // below, which pass true to hand theirs over.
    borrowed.Register(owner.get(), 3, nullptr);
    owner->AddPin(3, new GuiPinIn<int32_t>(), true);  // index taken: the new pin goes
    owner->AddPin(4, new GuiPinOut<int32_t>(), true);
    EXPECT_EQ(owner->GetPin(3), &borrowed);
    EXPECT_NE(owner->GetPin(4), nullptr);
    EXPECT_EQ(owner->GetPin(5), nullptr);
    EXPECT_EQ(owner->PinIndices(), (std::vector<int>{3, 4}));
    owner.reset();  // the owned pin with it, the borrowed one stays
    // Reads the pin after its owner is gone, which works only if the owner left it alone.
    EXPECT_EQ(borrowed.GetDirection(), DR_IN);
}

}  // namespace
