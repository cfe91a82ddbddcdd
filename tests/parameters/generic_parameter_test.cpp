/*
 * Checks how a parameter's text is read as a normalized number, as display text and as enumeration
 * bounds, how a normalized number is written back as text, and how watchers follow a parameter
 * through changes and destruction. A small subclass supplies the text, datatype and list, so the
 * conversions under test are those of the base class. The conversion tests are parameterized by
 * locale because number text must read the same in each. The watcher tests turn on lifetime:
 * either side may be destroyed first.
 */
#include "parameters/generic_parameter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

#include "document/ParamWatcher.h"
#include "platform/text/Utf.h"
#include "testkit/LocaleTest.h"

namespace {

// A parameter whose value, datatype and list are plain fields.
class TestParameter : public generic_parameter {
public:
    TestParameter(int datatype, const char16_t* value, const char16_t* list = u"")
        : datatype_(datatype), value_(value), list_(list)
    {}
    CString GetValueText() override { return value_; }
    // The text is stored before the notification, so a watcher that reads it back in its callback
    // sees the new value. An equal text still counts as a write and still notifies.
    void SetValueText(const CString& text) override
    {
        value_ = text;
        ++writes;
        NotifyValueChanged();
    }
    CString GetLabel() override { return label_; }
    void SetLabel(const CString& label) override { label_ = label; }
    int GetDatatype() override { return datatype_; }
    CString GetEnumList() override { return list_; }
    void GetHint(CString& hint) override { hint = u"hint"; }
    int writes = 0;

private:
    int datatype_;
    CString value_, list_, label_;
};

std::string Utf8(const CString& s)
{
    return vn::text::Utf16ToUtf8(s.view());
}

class GenericParameter : public LocaleTest {};
VN_INSTANTIATE_LOCALE_TESTS(GenericParameter);

TEST_P(GenericParameter, NormalizedAndDisplayViewsByDatatype)
{
    struct Case {
        int datatype;
        const char16_t* value;
        const char16_t* list;
        float normalized;
        const char* display;
    };
    // Expected numbers follow from position or scale: 2.5 on a 0..10 scale is 0.25, while "2,5"
    // stops at the comma and gives 2 / 10. For an enumeration it is index / (count - 1), so value
    // 0 in "On=1,Off=0" is index 1 of 0..1 and gives 1.0. A value outside the list gives 0 and an
    // empty display, but one outside a range still shows its digits.
    const Case cases[] = {
        {DT_BOOL, u"1", u"", 1.0f, "true"},
        {DT_BOOL, u"true", u"", 0.0f, "false"},
        {DT_BOOL, u"0", u"", 0.0f, "false"},
        {DT_DOUBLE, u"2.5", u"", 0.25f, "2.5"},
        {DT_DOUBLE, u"2,5", u"", 0.2f, "2,5"},  // a comma is never a decimal point
        {DT_ENUM, u"0", u"On=1,Off=0", 1.0f, "Off"},
        {DT_ENUM, u"1", u"On=1,Off=0", 0.0f, "On"},
        {DT_ENUM, u"7", u"On=1,Off=0", 0.0f, ""},
        {DT_ENUM, u"64", u"range 0,128", 0.5f, "64"},
        {DT_ENUM, u"300", u"range 0,127", 0.0f, "300"},
        {DT_ENUM, u"99999999999", u"a=2147483647,b", 0.0f, "a"},  // read as a 32-bit long
        {DT_INT, u"12", u"", 0.0f, "12"},
        {DT_FLOAT, u"0.5", u"", 0.0f, "0.5"},
    };
    for (const Case& c : cases) {
        TestParameter p(c.datatype, c.value, c.list);
        EXPECT_FLOAT_EQ(p.GetNormalized(), c.normalized) << Utf8(c.value);
        EXPECT_EQ(Utf8(p.GetDisplayText()), c.display) << Utf8(c.value);
    }
}

TEST_P(GenericParameter, SetNormalizedWritesOnlyEnumerationsAndBools)
{
    struct Case {
        int datatype;
        const char16_t* list;
        float x;
        const char* value;  // after the call
    };
    // The factor sits just under the entry count so that 1.0 gives floor(3.99999) = 3, the last
    // index, and not 4. A bool turns on strictly above 0.5. Where "start" is expected, the
    // datatype is not written at all.
    const Case cases[] = {
        {DT_ENUM, u"a=10,b=20,c=30,d=40", 1.0f, "40"},
        {DT_ENUM, u"a=10,b=20,c=30,d=40", 0.0f, "10"},
        {DT_ENUM, u"a=10,b=20,c=30,d=40", 0.5f, "20"},  // floor(3.99999 x 0.5) = 1
        {DT_ENUM, u"a=10,b=20,c=30,d=40", 1.5f, "40"},  // kept inside the list
        {DT_ENUM, u"a=10,b=20,c=30,d=40", -1.0f, "10"},
        {DT_ENUM, u"range 5,9", 1.0f, "9"},
        {DT_BOOL, u"", 0.51f, "1"},
        {DT_BOOL, u"", 0.5f, "0"},
        {DT_DOUBLE, u"", 0.5f, "start"},
        {DT_INT, u"", 0.5f, "start"},
    };
    for (const Case& c : cases) {
        TestParameter p(c.datatype, u"start", c.list);
        p.SetNormalized(c.x);
        EXPECT_EQ(Utf8(p.GetValueText()), c.value) << Utf8(c.list) << " " << c.x;
    }
    // With no entries there is nothing to pick, so neither a plain number nor NaN may lead to a
    // write.
    TestParameter empty(DT_ENUM, u"start", u"");
    empty.SetNormalized(0.5f);
    empty.SetNormalized(std::nanf(""));
    EXPECT_EQ(empty.writes, 0);
}

TEST_P(GenericParameter, NormalizedToTextAndEnumBounds)
{
    TestParameter e(DT_ENUM, u"20", u"a=10,b=20,c=30,d=40");
    EXPECT_EQ(Utf8(e.NormalizedToText(1.0f)), "d");
    EXPECT_EQ(Utf8(e.NormalizedToText(0.5f)), "c");  // index 2, where SetNormalized takes 1
    EXPECT_EQ(Utf8(e.NormalizedToText(0.0f)), "a");
    // The ends differ here: a negative number or NaN gives empty text, while a huge one is held at
    // the last entry. SetNormalized holds both ends.
    EXPECT_EQ(Utf8(e.NormalizedToText(-0.5f)), "");
    EXPECT_EQ(Utf8(e.NormalizedToText(std::nanf(""))), "");
    EXPECT_EQ(Utf8(e.NormalizedToText(1e30f)), "d");
    TestParameter i(DT_INT, u"17");
    // An integer ignores the number passed in and returns its current text; the bool below does
    // convert the number, whatever value it holds.
    EXPECT_EQ(Utf8(i.NormalizedToText(1.0f)), "17");
    TestParameter b(DT_BOOL, u"0");
    EXPECT_EQ(Utf8(b.NormalizedToText(0.7f)), "true");

    TestParameter onOff(DT_ENUM, u"0", u"On=1,Off=0");
    // The bounds follow list order and are not sorted, so the minimum can be larger than the
    // maximum, as here.
    EXPECT_EQ(onOff.GetEnumMinimum(), 1);  // first and last entries
    EXPECT_EQ(onOff.GetEnumMaximum(), 0);
    TestParameter range(DT_ENUM, u"0", u"range 3,8");
    EXPECT_EQ(range.GetEnumMinimum(), 3);
    EXPECT_EQ(range.GetEnumMaximum(), 8);
}

// Counts what reaches it.
struct Watcher : ParamWatcher {
    void OnParameterValue() override
    {
        ++values;
        // With no parameter set, the last text seen is kept.
        if (GetParameter()) seen = GetParameter()->GetValueText();
    }
    void OnParameterChange() override { ++changes; }
    int values = 0, changes = 0;
    CString seen;
};

TEST(ParamWatcher, ValueAndOtherChangesReachTheWatcher)
{
    TestParameter p(DT_INT, u"1");
    Watcher w;
    w.SetParameter(&p);
    EXPECT_EQ(w.values, 1);  // at once
    EXPECT_EQ(w.seen, CString(u"1"));
    p.SetValueText(u"2");
    p.NotifyValueChangedFlagged();
    p.NotifyOtherChange();
    p.Notify(NOTIFY_REDRAW, nullptr);  // ignored
    // One call from connecting, one from the text write and one from the flagged notification.
    EXPECT_EQ(w.values, 3);
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(w.seen, CString(u"2"));
    w.SetParameter(nullptr);
    EXPECT_EQ(w.values, 3);
}

TEST(ParamWatcher, DestroyedParameterSendsGoneToEveryWatcherAndIsForgotten)
{
    auto p = std::make_unique<TestParameter>(DT_INT, u"1");
    Watcher a, b;
    a.SetParameter(p.get());
    b.SetParameter(p.get());
    p.reset();
    EXPECT_EQ(a.GetParameter(), nullptr);
    EXPECT_EQ(b.GetParameter(), nullptr);
    // The end of the parameter clears the pointer without counting as a value change, so this is
    // still the call made on connecting.
    EXPECT_EQ(a.values, 1);
}

TEST(ParamWatcher, WatcherDestroyedFirstLeavesTheParameterClean)
{
    TestParameter p(DT_INT, u"1");
    {
        Watcher a;
        a.SetParameter(&p);
        Watcher b;
        b.SetParameter(&p);
    }
    // The watchers went in reverse order, b and then a, and both had to take themselves off the
    // list, or the write below would call a destroyed object.
    EXPECT_TRUE(p.GetListeners().empty());
    p.SetValueText(u"3");  // no watcher left to reach
}

TEST(ParamWatcher, SwitchingParametersSurvivesTheOldOnesDeath)
{
    auto first = std::make_unique<TestParameter>(DT_INT, u"1");
    TestParameter second(DT_INT, u"2");
    Watcher w;
    w.SetParameter(first.get());
    w.SetParameter(&second);
    first.reset();  // still listened to: it detaches the helper, keeps the watched one
    // The end of the first parameter must not clear a pointer that already names the second, nor
    // stop the second's changes from arriving.
    EXPECT_EQ(w.GetParameter(), &second);
    second.SetValueText(u"5");
    EXPECT_EQ(w.seen, CString(u"5"));
}

}  // namespace
