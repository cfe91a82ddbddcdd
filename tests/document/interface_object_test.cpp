// Pin descriptions of module types: construction rules, value ranges and
// the answers that depend on the context pin.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "document/Notifier.h"
#include "registry/IPlug.h"
#include "registry/InterfaceObject.h"
#include "registry/RegistrationRecords.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

TEST(InterfaceObject, ConstructionRules)
{
    struct Case {
        const char* what;
        int direction;
        int datatype;
        uint32_t flags;
        uint32_t expected;
    };
    // Each further row changes one thing from the first, the flags, the direction or the datatype,
    // and each change alone is enough to keep 0x1 from being added.
    const Case cases[] = {
        {"audio input gets 0x1", DR_IN, DT_FSAMPLE, 0, 0x1},
        {"linear audio input does not", DR_IN, DT_FSAMPLE, IO_LINEAR_INPUT, IO_LINEAR_INPUT},
        {"audio output never", DR_OUT, DT_FSAMPLE, 0, 0},
        {"float input never", DR_IN, DT_FLOAT, 0, 0},
    };
    for (const Case& k : cases) {
        InterfaceObject pin(nullptr, 0, u"P", k.direction, k.datatype, u"", u"", k.flags, u"");
        EXPECT_EQ(pin.Flags(), k.expected) << k.what;
    }
    // With IO_HOST_CONNECT the pin's name also serves as the name of the host control.
    InterfaceObject host(nullptr, 0, u"Voice/Active", DR_IN, DT_FLOAT, u"", u"", IO_HOST_CONNECT, u"");
    EXPECT_EQ(host.HostControlName(), u"Voice/Active");

    // A record names the parameter field its pin addresses; its notes are
    // not taken.
    for (ParameterField field : {FT_ENUM_LIST, FT_SHORT_NAME, FT_VALUE}) {
        const PinDescription record{.name = u"P", .datatype = DT_ENUM, .notes = u"hint", .parameter_field = field};
        const InterfaceObject pin(3, record);
        EXPECT_EQ(pin.ParameterField(), field);
        EXPECT_TRUE(pin.Notes().IsEmpty());
    }
}

TEST(InterfaceObject, ValueRanges)
{
    struct Case {
        const char16_t* text;
        ValueRange expected;
    };
    // A text counts only if it splits into exactly four items; otherwise the whole default 100, 0,
    // 10, 0 is returned and no part of the text is kept. A comma followed by a space is one
    // separator, but a space before a comma makes an extra empty item. Items that are not numbers
    // read as 0.
    const Case cases[] = {
        {u"100,0,10,0", {100, 0, 10, 0}}, {u"5, -5, 1, 0", {5, -5, 1, 0}}, {u"1 2 3 4", {1, 2, 3, 4}},
        {u"1,2,3", {100, 0, 10, 0}},      {u"1 ,2,3,4", {100, 0, 10, 0}},  // five items, one of them empty
        {u"", {100, 0, 10, 0}},           {u"a,b,2,1", {0, 0, 2, 1}},
    };
    for (const Case& k : cases) EXPECT_EQ(ParseValueRange(k.text), k.expected) << CString(k.text).ToUtf8();
}

TEST(InterfaceObject, AnswersThatDependOnThePin)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CUG* mixer = b.AddModule(b.Root(), u"Test Mixer");
    CUG* other = b.AddModule(b.Root(), u"Test Osc");
    IPlug* audioOut = PinNamed(osc, u"Out");
    IPlug* level = PinNamed(other, u"Level");
    IPlug* audioIn = PinNamed(mixer, u"Spare");
    // The answers below depend on these three wires: the first oscillator feeds the mixer's audio
    // input and both Level and Mode of the other oscillator. Its own Level and Mode stay unwired,
    // for comparison.
    b.Connect(b.Root(), audioOut, audioIn);
    b.Connect(b.Root(), PinNamed(osc, u"Choice Out"), PinNamed(other, u"Mode"));
    b.Connect(b.Root(), audioOut, level);

    EXPECT_TRUE(audioIn->AcceptsAnotherWire());   // wired audio input
    EXPECT_FALSE(level->AcceptsAnotherWire());    // wired float input
    EXPECT_TRUE(audioOut->AcceptsAnotherWire());  // an output
    EXPECT_EQ(audioOut->GetUnitText(), u"Volts");
    EXPECT_EQ(level->GetUnitText(), u"");
    // An unwired input can be edited by the user, while an output's value comes from its module.
    EXPECT_TRUE(PinNamed(osc, u"Level")->HasEditableValue());
    EXPECT_FALSE(audioOut->HasEditableValue());
    // The same Level pin gives different answers on the two oscillators: the unwired one has to be
    // given a starting value, the wired one gets it from its source.
    EXPECT_TRUE(PinNamed(osc, u"Level")->NeedsInitialValue());
    EXPECT_FALSE(level->NeedsInitialValue());  // fed by an enabled module
    EXPECT_FALSE(PinNamed(osc, u"Mode")->IsAutoEnumList());
    // The mixer's last pin is the spare one, and being spare does not hide it. Hiding it
    // explicitly does.
    EXPECT_TRUE(mixer->GetPlug(mixer->GetPlugCount() - 1)->IsSpare());
    EXPECT_TRUE(mixer->GetPlug(mixer->GetPlugCount() - 1)->IsVisible());
    mixer->GetPlug(mixer->GetPlugCount() - 1)->SetHidden(true);
    EXPECT_FALSE(mixer->GetPlug(mixer->GetPlugCount() - 1)->IsVisible());

    // Pins on the processing side skip the spare.
    EXPECT_EQ(mixer->GetDspPlugIndex(mixer->GetPlug(1)), 1);
    // The pin is in the document's list at position 2 but has no place on the processing side,
    // hence -1 and not 2.
    EXPECT_EQ(mixer->GetDspPlugIndex(mixer->GetPlug(2)), -1);
    // The last argument counts matching pins from 0, so 0 gives the first audio input, and asking
    // beyond the matches gives null.
    EXPECT_EQ(mixer->FindPlugByKind(DR_IN, DT_FSAMPLE, 0), audioIn);
    EXPECT_EQ(mixer->FindPlugByKind(DR_IN, DT_FSAMPLE, 2), nullptr);
    // Only wired duplicates name themselves in an automatic list.
    EXPECT_EQ(osc->GetAutoEnumList(PinNamed(osc, u"Mode"), u"a,b"), u"a,b");
}

namespace {
// Counts highlight notifications and ignores other codes. It detaches when the wire announces its
// end, so that the wire keeps no pointer to it.
struct HighlightCounter : Notifiable {
    int highlights = 0;
    void OnNotify(Notifier* sender, int code, void*) override
    {
        if (code == NOTIFY_HIGHLIGHT) ++highlights;
        if (code == NOTIFY_GONE) sender->RemoveListener(this);
    }
};
}  // namespace

TEST(InterfaceObject, FeedbackWiresToAModuleAreHighlighted)
{
    ProjectBuilder b;
    CUG* a = b.AddModule(b.Root(), u"Test Osc");
    CUG* c = b.AddModule(b.Root(), u"Test Osc");
    CUG* d = b.AddModule(b.Root(), u"Test Osc");
    // Both wires leave the same module but end at different ones, so a highlight that ignored the
    // destination would also mark toD.
    CLine2* toC = b.Connect(b.Root(), PinNamed(a, u"Out"), PinNamed(c, u"Level"));
    CLine2* toD = b.Connect(b.Root(), PinNamed(a, u"Choice Out"), PinNamed(d, u"Mode"));
    // Declared after the project builder, the counter is destroyed first, while the wire it
    // listens to still exists.
    HighlightCounter counter;
    toC->AddListener(&counter);
    EXPECT_TRUE(a->HighlightWiresTo(c));
    EXPECT_TRUE(toC->IsHighlighted());
    EXPECT_FALSE(toD->IsHighlighted());
    // One call sends one notification, so a listener redraws once.
    EXPECT_EQ(counter.highlights, 1);
    EXPECT_FALSE(c->HighlightWiresTo(a));  // c has no output wired to a
}
