// The GUI patch automator between a parameter host and widget pins: one pin
// per (handle, field), host changes into it, widget changes back, echoes
// ended, voices, and what destroying it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPinTypes.h"

namespace {

// Needed because the two classes refer to each other: a parameter keeps a reference to its host,
// and the host creates parameters. SetFieldRaw is defined below the host for the same reason.
class FakeHost;

// One parameter: float fields, one value per voice; writes are counted and
// echoed to the clients as a patch manager does.
class FakeParameter final : public IGuiHostParameter {
public:
    FakeParameter(FakeHost& host, int32_t handle, bool polyphonic) : host_(host), handle_(handle), poly_(polyphonic) {}
    // Deletes nothing: the host's map owns the parameter, and callers get a borrowed pointer.
    int32_t Release() override { return 0; }
    int32_t IsAutomatable(bool& a) override { return a = true, 0; }
    int32_t IsPolyphonic(bool& p) override { return p = poly_, 0; }
    int32_t IsReserved(bool& r) override { return r = false, 0; }
    int32_t IsPrivate(bool& p) override { return p = false, 0; }
    int32_t GetHandle(int32_t& h) override { return h = handle_, 0; }
    int32_t GetFieldType(int32_t field, int32_t& type) override
    {
        // The MIDI answer gives the tests a field that exists but has no pin type.
        type = field == FT_VALUE ? DT_FLOAT : field == FT_AUTOMATION_SYSEX ? DT_MIDI : DT_STRING;
        return 0;
    }
    int32_t SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size) override;
    int32_t GetFieldSize(int32_t field, int32_t voice, int32_t& size) override
    {
        // Indexing the map creates an empty entry for a field and voice not yet written, so the
        // size is 0 and not an error.
        size = static_cast<int32_t>(values[{field, voice}].size());
        return 0;
    }
    // Returns a fresh malloc copy that passes to the caller, so later writes to the stored bytes
    // don't affect it. An empty field gives a null pointer and size 0, still with a success
    // status.
    int32_t GetFieldRaw(int32_t field, int32_t voice, void*& data, int32_t& size) override
    {
        const std::vector<uint8_t>& v = values[{field, voice}];
        size = static_cast<int32_t>(v.size());
        data = size ? std::malloc(v.size()) : nullptr;
        if (data) std::memcpy(data, v.data(), v.size());
        return 0;
    }
    // Sets a value without counting a write or telling clients, so a test can prepare the state
    // that a binding will read.
    void Store(int32_t voice, float value)
    {
        std::vector<uint8_t>& v = values[{FT_VALUE, voice}];
        v.resize(4);
        std::memcpy(v.data(), &value, 4);
    }
    float Value(int32_t voice)
    {
        float f = 0;
        std::vector<uint8_t>& v = values[{FT_VALUE, voice}];
        // Anything but a four-byte value reads as 0, including a voice never written.
        if (v.size() == 4) std::memcpy(&f, v.data(), 4);
        return f;
    }

    // Raw bytes keyed by (field, voice).
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> values;
    int writes = 0;

private:
    FakeHost& host_;
    int32_t handle_;
    bool poly_;
};

class FakeHost final : public IGuiHost {
public:
    int32_t RegisterClient(IPluginGui* c) override { return clients.push_back(c), 0; }
    int32_t UnregisterClient(IPluginGui* c) override { return std::erase(clients, c), 0; }
    int32_t GetParameter(int32_t handle, IGuiHostParameter*& p) override
    {
        auto it = parameters.find(handle);
        // An unknown handle gives a null pointer but still returns 0, so the caller has to test
        // the pointer and not the status.
        p = it == parameters.end() ? nullptr : it->second.get();
        return 0;
    }
    int32_t CreateParameterIterator(int32_t, IGuiHostParameterIterator*& i) override { return i = nullptr, -1; }
    FakeParameter& Add(int32_t handle, bool polyphonic = false)
    {
        // The parameter sits behind a unique_ptr, so the returned reference stays good while more
        // handles are added. Adding the same handle again destroys the earlier parameter.
        return *(parameters[handle] = std::make_unique<FakeParameter>(*this, handle, polyphonic));
    }
    // The host's own change of a field, told to every client.
    void Change(int32_t handle, int32_t field, int32_t voice, float value)
    {
        // Loops over a copy, so a client may register or unregister during its callback without
        // breaking the iteration. The parameter's stored value is left alone and no write is
        // counted, which lets a test tell host messages from widget writes.
        for (IPluginGui* c : std::vector<IPluginGui*>(clients))
            c->OnParameterFieldChanged(handle, field, voice, &value, 4);
    }
    std::vector<IPluginGui*> clients;
    std::map<int32_t, std::unique_ptr<FakeParameter>> parameters;
};

// Stores first and tells afterwards, so a client that reads back gets the new bytes. The client
// that made the write is told as well; this is the echo the automator has to end.
int32_t FakeParameter::SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size)
{
    ++writes;
    auto& v = values[{field, voice}];
    v.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    for (IPluginGui* c : std::vector<IPluginGui*>(host_.clients))
        c->OnParameterFieldChanged(handle_, field, voice, data, size);
    return 0;
}

struct Counter {
    int n = 0;
    void Hit() { ++n; }
};

TEST(GuiPatchAutomator, TwoWidgetsShareOnePinAndEachChangeIsToldOnce)
{
    FakeHost host;
    FakeParameter& p = host.Add(40);
    p.Store(0, 1.5f);
    auto automator = std::make_unique<GuiPatchAutomator>(&host);
    EXPECT_EQ(host.clients.size(), 1u);
    GuiPinIn<float> a, b;
    Counter seen_a, seen_b;
    a.AddUpdateDelegate(new GuiPinUpdateDelegate_A<Counter>(&seen_a, &Counter::Hit));
    b.AddUpdateDelegate(new GuiPinUpdateDelegate_A<Counter>(&seen_b, &Counter::Hit));
    ASSERT_TRUE(automator->BindParameterField(40, FT_VALUE, &a, false));
    ASSERT_TRUE(automator->BindParameterField(40, FT_VALUE, &b, false));
    EXPECT_EQ(automator->GetPinCount(), 1);
    EXPECT_FLOAT_EQ(a.GetValue(), 1.5f);  // read at the connection
    // Binding may itself run the delegates, so the counts start again here.
    seen_a.n = seen_b.n = 0;

    // The text goes from widget a into the shared pin, on to the parameter and across to b. The
    // parameter's echo then reaches the automator for a key it is still writing and is dropped;
    // otherwise the write count or the delegate counts would go past 1.
    a.SetValueText(u"3");
    EXPECT_EQ(p.writes, 1);
    EXPECT_FLOAT_EQ(p.Value(0), 3.0f);
    EXPECT_FLOAT_EQ(b.GetValue(), 3.0f);
    EXPECT_EQ(seen_b.n, 1);
    EXPECT_EQ(seen_a.n, 1);

    // The host's change reaches both widgets, and nothing goes back.
    host.Change(40, FT_VALUE, 0, 4.0f);
    EXPECT_FLOAT_EQ(a.GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(b.GetValue(), 4.0f);
    EXPECT_EQ(p.writes, 1);
    // A field no widget has bound is ignored.
    host.Change(40, FT_SHORT_NAME, 0, 5.0f);
    host.Change(41, FT_VALUE, 0, 5.0f);
    // Neither message made a pin: pins come from bindings, not from what the host reports.
    EXPECT_EQ(automator->GetPinCount(), 1);

    // Going away unregisters and leaves the widgets on their defaults.
    automator.reset();
    EXPECT_TRUE(host.clients.empty());
    EXPECT_FALSE(a.IsConnected());
    EXPECT_FALSE(b.IsConnected());
}

TEST(GuiPatchAutomator, AHostChangeWhileTheKeyIsBeingWrittenIsIgnored)
{
    FakeHost host;
    host.Add(7);
    GuiPatchAutomator automator(&host);
    GuiPinIn<float> widget;
    ASSERT_TRUE(automator.BindParameterField(7, FT_VALUE, &widget, false));
    // A widget that, being told, makes the host report the same key again.
    struct Nested {
        FakeHost* host;
        int depth = 0;
        void Again()
        {
            // The limit ends the recursion if the guard ever fails, so the test reports a wrong
            // depth and does not overflow the stack.
            if (depth++ < 3) host->Change(7, FT_VALUE, 0, 9.0f);
        }
    } nested{&host};
    // Added after the binding, so an update on connecting cannot raise the depth.
    widget.AddUpdateDelegate(new GuiPinUpdateDelegate_A<Nested>(&nested, &Nested::Again));
    host.Change(7, FT_VALUE, 0, 2.0f);
    // The delegate ran once. Had the nested message been taken in, the change from 2 to 9 would
    // have run it again and left at least 2.
    EXPECT_EQ(nested.depth, 1);
    EXPECT_FLOAT_EQ(widget.GetValue(), 2.0f);
}

TEST(GuiPatchAutomator, FieldsWithoutAPinTypeAndUnknownParametersBindNothing)
{
    FakeHost host;
    host.Add(3);
    GuiPatchAutomator automator(&host);
    GuiPinIn<float> widget;
    EXPECT_FALSE(automator.BindParameterField(3, FT_AUTOMATION_SYSEX, &widget, false));  // a MIDI field
    EXPECT_FALSE(automator.BindParameterField(99, FT_VALUE, &widget, false));
    GuiPinIn<int32_t> wrong_type;
    // The field makes a float pin, which an int widget cannot join.
    EXPECT_FALSE(automator.BindParameterField(3, FT_VALUE, &wrong_type, false));
    EXPECT_FALSE(widget.IsConnected());
    EXPECT_EQ(automator.GetPinCount(), 1);  // the value pin was made for the int widget
}

TEST(GuiPatchAutomator, VoicesOfAPolyphonicParameter)
{
    FakeHost host;
    FakeParameter& p = host.Add(5, true);
    // Each voice holds its own number, so a value read back shows which voice it came from.
    for (int v = 0; v < kGuiPinVoices; ++v) p.Store(v, static_cast<float>(v));
    GuiPatchAutomator automator(&host);
    GuiArrayPin<float, StoragePolicyInput, kGuiPinVoices> voices;
    ASSERT_TRUE(automator.BindParameterField(5, FT_VALUE, &voices, true));
    GuiPinIn<float> single;
    // A second automator is needed because one keeps a single pin per handle and field, and the
    // first has already made that pin an array.
    GuiPatchAutomator other(&host);
    ASSERT_TRUE(other.BindParameterField(5, FT_VALUE, &single, false));
    // GetValueRaw hands over an allocated copy, so the lambda frees it after converting.
    const auto raw = [](IGuiPin& pin, int voice) {
        void* bytes = nullptr;
        int32_t size = 0;
        pin.GetValueRaw(bytes, size, voice);
        float f = 0;
        FromRawValue(bytes, size, f);
        std::free(bytes);
        return f;
    };
    for (int v : {0, 1, 64, 127}) EXPECT_FLOAT_EQ(raw(voices, v), static_cast<float>(v));
    EXPECT_FLOAT_EQ(single.GetValue(), 127.0f);  // a single value holds the last voice's

    const float x = 0.5f;
    voices.SetValueRaw(&x, 4, 9);
    // The voice index travels with the write: element 9 of the array pin reaches voice 9 of the
    // parameter. The host's change to voice 10 below takes the opposite way.
    EXPECT_FLOAT_EQ(p.Value(9), 0.5f);
    host.Change(5, FT_VALUE, 10, 2.5f);
    EXPECT_FLOAT_EQ(raw(voices, 10), 2.5f);
}

}  // namespace
