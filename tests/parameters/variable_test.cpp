/*
 * Checks how a variable tells its connected controls about new values, and how both sides behave
 * when one of them goes away, even in the middle of being told. Logging controls append their
 * callbacks to one shared log, reached through a global pointer that is set only while a LogScope
 * lives, so whatever happens before the scope is declared goes unrecorded. Other controls act
 * inside the callback: they disconnect, delete the variable or write to a second one. Further
 * tests cover metadata changes, which announce again, and the reports that an owner of features
 * receives.
 */
#include "parameters/variable.h"
#include "parameters/control_std.h"
#include "parameters/has_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Null outside a LogScope, and the logging controls test for that before each write.
std::vector<std::string>* g_log = nullptr;

template <typename T, typename M>
class LoggingControl : public control_std<T, M> {
public:
    explicit LoggingControl(std::string name) : m_name(std::move(name)) {}
    void OnValueChanged() override
    {
        if (g_log) g_log->push_back(m_name + ".value");
    }
    void OnConnected() override
    {
        if (g_log) g_log->push_back(m_name + ".connected");
    }
    std::string m_name;
};

template <typename T, typename M>
class CountingVariable : public variable<T, M> {
public:
    void OnChanged() override { ++changes; }
    int changes = 0;
};

// Scopes must not be nested, because the destructor sets the pointer to null instead of the
// previous log. Declare the scope after the controls: it is then destroyed first, and callbacks
// during their teardown find a null pointer rather than a dead vector.
struct LogScope {
    std::vector<std::string> log;
    LogScope() { g_log = &log; }
    ~LogScope() { g_log = nullptr; }
};

using FloatControl = LoggingControl<float, MetaData_none>;
using FloatVariable = CountingVariable<float, MetaData_none>;

TEST(Variable, EqualValueTellsNobody)
{
    FloatVariable var;
    FloatControl a("A");
    a.ConnectTo(&var);
    LogScope scope;
    // A new variable already holds 0, so this write changes nothing and neither the control nor
    // OnChanged hears of it.
    var.SetValue(0.0f, nullptr);
    EXPECT_TRUE(scope.log.empty());
    EXPECT_EQ(var.changes, 0);
    var.SetValue(1.5f, nullptr);
    EXPECT_EQ(scope.log, std::vector<std::string>{"A.value"});
    EXPECT_EQ(var.changes, 1);
}

TEST(Variable, SourceIsSkippedAndNoHookTellsEveryone)
{
    FloatVariable var;
    FloatControl a("A"), c("C"), b("B");
    a.ConnectTo(&var);
    c.ConnectTo(&var);
    b.ConnectTo(&var);
    LogScope scope;
    // The control passed as source already knows the value and is left out. The others are told in
    // the order they connected.
    var.SetValue(1.0f, &c);
    EXPECT_EQ(scope.log, (std::vector<std::string>{"A.value", "B.value"}));
    scope.log.clear();
    // There is no source here, so all three controls are told, but OnChanged is bypassed: the
    // count stays at the 1 left by the SetValue above.
    var.SetValueNoHook(2.0f);
    EXPECT_EQ(scope.log, (std::vector<std::string>{"A.value", "C.value", "B.value"}));
    EXPECT_EQ(var.changes, 1);
}

TEST(Variable, ConnectOrderAndTypeMismatch)
{
    variable<float, MetaData_ranged<float>> ranged(3.0f);
    FloatControl plain("P");
    // Both sides hold a float, but the metadata types differ. The connection is refused with
    // neither side altered, and the control goes on reading its default of 0.
    EXPECT_FALSE(plain.ConnectTo(&ranged));
    EXPECT_FALSE(plain.IsConnected());
    EXPECT_EQ(plain.GetValue(), 0.0f);
    EXPECT_FALSE(ranged.HasControls());

    LoggingControl<float, MetaData_ranged<float>> r("R");
    LogScope scope;
    EXPECT_TRUE(r.ConnectTo(&ranged));
    EXPECT_EQ(scope.log, (std::vector<std::string>{"R.connected", "R.value"}));
    EXPECT_EQ(r.GetValue(), 3.0f);
    EXPECT_EQ(r.GetVariable()->GetMetaData().GetMaximum(), 10.0f);
}

TEST(Variable, DestroyedVariableLeavesControlsOnDefault)
{
    FloatControl a("A"), b("B");
    {
        FloatVariable var;
        var.StoreValue(4.0f);
        a.ConnectTo(&var);
        b.ConnectTo(&var);
        EXPECT_EQ(a.GetValue(), 4.0f);
    }
    EXPECT_FALSE(a.IsConnected());
    EXPECT_FALSE(b.IsConnected());
    EXPECT_EQ(a.GetValue(), 0.0f);
    a.SetValue(7.0f);  // writes to the static default are lost
    // Read through b, because a write by a that reached anything shared would show up here as 7.
    EXPECT_EQ(b.GetValue(), 0.0f);
}

TEST(Variable, GuiDefaultVariableDiesWithLastControl)
{
    // The controls own this variable together, so the test has no delete for it. After the last
    // Disconnect the pointer must not be used again.
    auto* var = new gui_default_variable<int32_t>();
    LoggingControl<int32_t, MetaData_none> a("A"), b("B");
    a.ConnectTo(var);
    b.ConnectTo(var);
    a.Disconnect();
    a.OnFeatureGone();
    b.Disconnect();  // the variable deletes itself here (checked by the sanitizer build)
    b.OnFeatureGone();
    EXPECT_FALSE(b.IsConnected());
}

TEST(Variable, RangeChangeReannouncesToEveryControl)
{
    variable<float, MetaData_ranged<float>> var;
    LoggingControl<float, MetaData_ranged<float>> a("A"), b("B");
    a.ConnectTo(&var);
    b.ConnectTo(&var);
    LogScope scope;
    var.GetMetaData().SetRange(-1.0f, 1.0f);
    // Each control gets its whole pair, connected then value, before the next control's turn.
    EXPECT_EQ(scope.log, (std::vector<std::string>{"A.connected", "A.value", "B.connected", "B.value"}));
}

TEST(Variable, FileExtensionHookRunsEvenWhenUnchanged)
{
    variable<CString, MetaData_filename> var;
    LoggingControl<CString, MetaData_filename> a("A");
    a.ConnectTo(&var);
    LogScope scope;
    var.GetMetaData().SetFileExtension(u"wav");
    var.GetMetaData().SetFileExtension(u"wav");
    // One control and two calls with the same text give four entries, so the second call announces
    // as much as the first. SetEnumList differs: it stays silent when the list is equal.
    EXPECT_EQ(scope.log.size(), 4u);
}

// A control that removes itself (and another one) while it is being told.
class LeavingControl : public control_std<int32_t, MetaData_none> {
public:
    void OnValueChanged() override
    {
        // Connecting also announces the value, so without this flag the control would disconnect
        // itself while the test is still setting up.
        if (!armed) return;
        ++calls;
        if (victim) victim->Disconnect();
        Disconnect();
        OnFeatureGone();
    }
    generic_control* victim = nullptr;
    bool armed = false;
    int calls = 0;
};

TEST(Variable, ListenersMayLeaveWhileTold)
{
    variable<int32_t, MetaData_none> var;
    LeavingControl first, second;
    LoggingControl<int32_t, MetaData_none> third("T");
    first.ConnectTo(&var);
    second.ConnectTo(&var);
    third.ConnectTo(&var);
    first.armed = second.armed = true;
    first.victim = &second;
    LogScope scope;
    var.SetValue(5, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);  // removed by the first before its turn
    // The third control is still told, although both entries before it left the list during the
    // same round.
    EXPECT_EQ(scope.log, std::vector<std::string>{"T.value"});
    EXPECT_EQ(var.Controls().size(), 1u);
}

// Two variables bound both ways: each control copies its value into the
// other variable. The equality test must end the cycle, NaN included.
template <typename T>
class Mirror : public control_std<T, MetaData_none> {
public:
    void OnValueChanged() override
    {
        ++calls;
        // The limit of 1000 keeps an endless cycle from exhausting the stack, so that it shows as
        // a failed expectation. The target is null while the controls are being connected.
        if (target && calls < 1000) target->SetValue(this->GetValue(), nullptr);
    }
    variable<T, MetaData_none>* target = nullptr;
    int calls = 0;
};

template <typename T>
void ExpectCycleEnds(T value)
{
    variable<T, MetaData_none> x, y;
    Mirror<T> xToY, yToX;
    xToY.ConnectTo(&x);
    yToX.ConnectTo(&y);
    xToY.target = &y;
    yToX.target = &x;
    // Connecting has already called the controls once, so the counts start afresh here.
    xToY.calls = yToX.calls = 0;
    // With 1.0, x tells xToY, which sets y; y tells yToX, which sets x to the value it already
    // has, and the cycle stops after 2 calls. NaN compares unequal to itself, so a plain == would
    // never stop it.
    x.SetValue(value, nullptr);
    EXPECT_LT(xToY.calls + yToX.calls, 4);
}

TEST(Variable, NaNInACycleEnds)
{
    ExpectCycleEnds(std::numeric_limits<float>::quiet_NaN());
    ExpectCycleEnds(std::numeric_limits<double>::quiet_NaN());
    ExpectCycleEnds(-std::numeric_limits<float>::quiet_NaN());
    ExpectCycleEnds(1.0f);
}

TEST(Variable, SignedZerosAreEqual)
{
    FloatVariable var;
    var.SetValue(-0.0f, nullptr);
    EXPECT_EQ(var.changes, 0);
}

}  // namespace

namespace {

class Owner : public has_features {
public:
    bool GetFeature(int32_t index, FeatureInfo& info) override
    {
        // Index 0 is the text control and 1 the hint; false tells the caller that there is no such
        // feature.
        if (index > 1) return false;
        info.name = index == 0 ? u"Text" : u"Hint";
        info.control = index == 0 ? &text : &hint;
        return true;
    }
    void OnFeatureEdited(generic_feature* feature) override { edited.push_back(feature); }
    void OnFeatureUpdate(generic_control* control) override { updated.push_back(control); }
    control_addin<CString, MetaData_none> text{this}, hint{this};
    std::vector<generic_feature*> edited;
    std::vector<generic_control*> updated;
};

TEST(HasFeatures, FindFeatureAndAddinReports)
{
    Owner owner;
    EXPECT_EQ(owner.FindFeature(u"Hint"), &owner.hint);
    EXPECT_EQ(owner.FindFeature(u"hint"), nullptr);

    variable_addin<CString, MetaData_none> title(&owner);
    owner.text.ConnectTo(&title);
    // Drops what connecting may have reported, so that the lists below hold the effect of one
    // SetValue: the variable as edited, the control as updated.
    owner.updated.clear();
    title.SetValue(CString(u"Osc"), nullptr);
    EXPECT_EQ(owner.edited, std::vector<generic_feature*>{&title});
    EXPECT_EQ(owner.updated, std::vector<generic_control*>{&owner.text});
}

}  // namespace

namespace {

TEST(Variable, EnumListChangeReannouncesOnce)
{
    variable<int16_t, MetaData_enum> var;
    LoggingControl<int16_t, MetaData_enum> a("A"), b("B");
    a.ConnectTo(&var);
    b.ConnectTo(&var);
    LogScope scope;
    var.GetMetaData().SetEnumList(u"x,y");
    EXPECT_EQ(scope.log, (std::vector<std::string>{"A.connected", "A.value", "B.connected", "B.value"}));
    scope.log.clear();
    var.GetMetaData().SetEnumList(CString(u"x,y"));
    EXPECT_TRUE(scope.log.empty());
}

}  // namespace

namespace {

// A control that destroys the variable it is told about.
class Destroyer : public control_std<int32_t, MetaData_none> {
public:
    void OnValueChanged() override
    {
        // Runs while SetValue of the same variable is still on the stack, so nothing after the
        // callback may rely on the variable's members.
        if (armed) delete victim;
    }
    variable<int32_t, MetaData_none>* victim = nullptr;
    bool armed = false;
};

TEST(Variable, ListenerMayDestroyTheVariable)
{
    auto* var = new variable<int32_t, MetaData_none>();
    Destroyer first;
    LoggingControl<int32_t, MetaData_none> second("S");
    first.ConnectTo(var);
    second.ConnectTo(var);
    first.victim = var;
    first.armed = true;
    LogScope scope;
    var->SetValue(3, nullptr);  // the sanitizer build checks no freed memory is touched
    // The second control was disconnected by the destruction before its turn came, so it is not
    // told.
    EXPECT_TRUE(scope.log.empty());
    EXPECT_FALSE(first.IsConnected());
    EXPECT_FALSE(second.IsConnected());
}

}  // namespace
