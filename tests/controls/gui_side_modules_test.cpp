// The value-converting GUI-side modules: the dB scale of a meter animation,
// the float scaler, text to float, the list and number conversions and the
// patch-memory list input; each change reaches its listeners once and does
// not come back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/GuiSideModule.h"
#include "controls/ui_animation_scaler_db.h"
#include "document/CContainer.h"
#include "testkit/LocaleTest.h"
#include "tests/controls/GuiSideRig.h"

using namespace guiside;
using vn::testkit::LoadProject;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

// The cases fit three straight lines: 0.1 per dB between -3 and 3 dB, 0.05 per dB from -3 down to
// -8.75, and 0.01 per dB from there to 0 at -20. So -5 dB gives 0.4 - 2 x 0.05 = 0.3. Beyond
// either end the position is held at 0 or 1, and a NaN level gives 0, so it cannot reach the
// animation.
TEST(UiAnimationScaleDb, ThreePiecesMeetingAtTheirCorners)
{
    const struct {
        float db;
        float position;
    } cases[] = {
        {-3.0f, 0.4f},
        {-8.75f, 0.1125f},
        {0.0f, 0.7f},
        {3.0f, 1.0f},
        {6.0f, 1.0f},
        {-20.0f, 0.0f},
        {-40.0f, 0.0f},
        {-5.0f, 0.3f},  // the middle piece
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    ProjectBuilder b;
    CUG* scaler = b.AddModule(b.Root(), u"UiAnimationScaleDb");
    ASSERT_NE(scaler, nullptr);
    FloatSource level;
    Feed(scaler, u"Db", &level);
    auto* position = VariableOf<UiFloatVariable>(scaler, u"Animation Position");
    ASSERT_NE(position, nullptr);
    Watch<float, MetaData_ranged<float>> meter(position);
    // Each level is checked through the wired module and through the plain function, so a
    // difference between the two shows which side changed.
    for (const auto& c : cases) {
        level.SetValue(c.db, nullptr);
        EXPECT_NEAR(position->GetValue(), c.position, 1e-6f) << c.db;
        EXPECT_NEAR(ui_animation_scaler_db::PositionOf(c.db), c.position, 1e-6f) << c.db;
    }
    // The corners are exact where the pieces meet.
    EXPECT_EQ(ui_animation_scaler_db::PositionOf(-3.0f), 0.4f);
    // The number of notices is left open because neighbouring cases share a position: 3 and 6 dB
    // both give 1, -20 and -40 dB both give 0.
    EXPECT_GT(meter.told, 0);
}

// Value Out is (Value In - Add) / Multiply by; written from the other end, Value In becomes Value
// Out x Multiply by + Add. The factor is a divisor in one direction only, which is why zero blocks
// just that direction.
TEST(UiFloatScaler, ScalesBothWaysAndHoldsAtAZeroFactor)
{
    ProjectBuilder b;
    CUG* scaler = b.AddModule(b.Root(), u"UiFloatScaler");
    ASSERT_NE(scaler, nullptr);
    auto* out = VariableOf<UiFloatVariable>(scaler, u"Value Out");
    auto* factor = VariableOf<UiFloatVariable>(scaler, u"Multiply by");
    auto* offset = VariableOf<UiFloatVariable>(scaler, u"Add");
    ASSERT_TRUE(out && factor && offset);
    // A freshly inserted module starts at 0.1.
    EXPECT_FLOAT_EQ(factor->GetValue(), 0.1f);

    FloatSource in;
    Feed(scaler, u"Value In", &in);
    Watch<float, MetaData_ranged<float>> in_listener(&in);
    Watch<float, MetaData_ranged<float>> out_listener(out);
    // Add is set before Value In has carried anything, so the write of 3 below is the first change
    // the output's listener hears of.
    offset->SetValue(1.0f, nullptr);
    EXPECT_EQ(out_listener.told, 0) << "changing Add alone transfers nothing";

    in.SetValue(3.0f, nullptr);  // (3 - 1) / 0.1
    EXPECT_FLOAT_EQ(out->GetValue(), 20.0f);
    EXPECT_EQ(out_listener.told, 1);

    // Set from the panel: the input side follows and the output keeps the
    // exact value it was given (no round trip back through the division).
    in_listener.told = 0;
    // Back through the scaler this is 0.3 x 0.1 + 1 = 1.03. Dividing that again could return a
    // float slightly off 0.3, so the output is compared exactly and the input only approximately.
    out->SetValue(0.3f, nullptr);
    EXPECT_FLOAT_EQ(in.GetValue(), 1.03f);
    EXPECT_EQ(out->GetValue(), 0.3f);
    EXPECT_EQ(in_listener.told, 1);

    // The count is cleared after the factor changes, so it covers only the write to Value In that
    // follows.
    factor->SetValue(0.0f, nullptr);
    out_listener.told = 0;
    in.SetValue(7.0f, nullptr);
    EXPECT_EQ(out->GetValue(), 0.3f) << "a zero factor leaves Value Out alone";
    EXPECT_EQ(out_listener.told, 0);
    // 5 x 0 + 1 = 1: multiplying by zero is harmless, so this direction goes on working.
    out->SetValue(5.0f, nullptr);
    EXPECT_FLOAT_EQ(in.GetValue(), 1.0f) << "Value Out still sets Value In to Add";
}

// A new module sets its factor to 0.1. Loading must not do that over a stored value, or saved
// projects would change their scaling when opened.
TEST(UiFloatScaler, AModuleReadFromAFileKeepsItsFactor)
{
    ProjectBuilder b;
    CUG* scaler = b.AddModule(b.Root(), u"UiFloatScaler", u"Scaler");
    ASSERT_NE(scaler, nullptr);
    // 2.5 differs from the starting 0.1, so a factor reset while loading cannot pass unnoticed.
    PinNamed(scaler, u"Multiply by")->SetDefault(u"2.5");  // as the pin's value is edited
    ASSERT_FLOAT_EQ(VariableOf<UiFloatVariable>(scaler, u"Multiply by")->GetValue(), 2.5f);
    std::unique_ptr<vn::testkit::Project> loaded = LoadProject(b.Store());
    CUG* again = nullptr;
    // Loading builds new module objects, so the old pointer is of no use here; the scaler is found
    // again by the title it was given.
    for (POSITION pos = loaded->root->GetFirstModulePosition(); pos;)
        if (CUG* m = loaded->root->GetNextModule(pos); m && m->GetTitle() == u"Scaler") again = m;
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(VariableOf<UiFloatVariable>(again, u"Multiply by")->GetValue(), 2.5f);
}

// Numbers as text are the same under every locale a host may set.
class TextToFloat : public LocaleTest {};

TEST_P(TextToFloat, FormatsWithTheChosenPlacesAndReadsTextBack)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"Text To Float");
    ASSERT_NE(module, nullptr);
    auto* text = VariableOf<UiTextVariable>(module, u"Text");
    auto* places = VariableOf<UiEnumVariable>(module, u"Decimal Places");
    ASSERT_TRUE(text && places);
    EXPECT_EQ(places->GetValue(), -1) << "starts at <auto>";
    EXPECT_EQ(places->GetMetaData().GetEnumList(), u"<auto>=-1,0,1,2,3,4,5,6,7,8,9,10");

    FloatSource value;
    Feed(module, u"Value", &value);
    Watch<CString, MetaData_filename> shown(text);
    value.SetValue(1234.5678f, nullptr);
    EXPECT_EQ(text->GetValue(), u"1234.6") << "<auto>: one place above 10";
    EXPECT_EQ(shown.told, 1);
    value.SetValue(0.05f, nullptr);
    EXPECT_EQ(text->GetValue(), u"0.0500") << "<auto>: four places below 0.1";

    places->SetValue(2, nullptr);  // re-formats at once
    EXPECT_EQ(text->GetValue(), u"0.05");
    value.SetValue(1234.5678f, nullptr);
    EXPECT_EQ(text->GetValue(), u"1234.57");

    const struct {
        const char16_t* typed;
        float value;
    } typed[] = {{u"2.25", 2.25f}, {u"-0.125", -0.125f}, {u"abc", 0.0f}, {u"1e3", 1000.0f}};
    // Two places are still chosen here, so a value sent back to Text would turn 1e3 into 1000.00
    // under the user's hands. Text that is no number reads as 0.
    for (const auto& t : typed) {
        text->SetValue(CString(t.typed), nullptr);
        EXPECT_FLOAT_EQ(value.GetValue(), t.value) << CString(t.typed).ToUtf8();
        // The typed text stays as typed: nothing comes back to re-format it.
        EXPECT_EQ(text->GetValue(), CString(t.typed));
    }
}

// Under a locale with a decimal comma, the C library's own formatting would write 1234,6 and its
// parsing would stop at the point in 2.25.
INSTANTIATE_TEST_SUITE_P(Locales, TextToFloat, testing::ValuesIn(vn::testkit::kTableLocales), LocaleTestName);

// A list value is a short while Choice is an int, so a wide number is cut to its low 16 bits and
// read with its sign: 70000 - 65536 = 4464, and -65535 + 65536 = 1.
TEST(ListAndNumberConversions, ChoiceTakesTheLow16BitsBothWays)
{
    ProjectBuilder b;
    CUG* to_enum = b.AddModule(b.Root(), u"Sdk2 IntText to Enum");
    CUG* to_int = b.AddModule(b.Root(), u"Sdk2 Enum To IntText");
    ASSERT_TRUE(to_enum && to_int);
    IntSource choice;
    TextSource items;
    Feed(to_enum, u"Choice", &choice);
    Feed(to_enum, u"Item List", &items);
    auto* list_value = VariableOf<UiEnumVariable>(to_enum, u"Value (List)");
    ASSERT_NE(list_value, nullptr);
    Watch<short, MetaData_enum> list_listener(list_value);

    items.SetValue(CString(u"Low,Mid,High"), nullptr);
    EXPECT_EQ(list_value->GetMetaData().GetEnumList(), u"Low,Mid,High");
    const struct {
        int choice;
        short value;
    } cases[] = {{2, 2}, {70000, 4464}, {-1, -1}, {65536, 0}, {-65535, 1}};
    for (const auto& c : cases) {
        choice.SetValue(c.choice, nullptr);
        EXPECT_EQ(list_value->GetValue(), c.value) << c.choice;
    }
    // Set from outside: Choice gets it sign-extended, its source not told of
    // its own change.
    Watch<int, MetaData_none> choice_listener(&choice);
    list_value->SetValue(static_cast<short>(-2), nullptr);
    EXPECT_EQ(choice.GetValue(), -2);
    EXPECT_EQ(choice_listener.told, 1);

    // The other way: the enum's value and its list become a number and a text.
    EnumSource selector;
    selector.GetMetaData().SetEnumList(u"A=0,B=5,C=9");
    // Stored before the source is connected, so the 5 and the list expected below must be picked
    // up on connecting, without a later change to announce them.
    selector.StoreValue(5);
    Feed(to_int, u"Value (List)", &selector);
    auto* number = VariableOf<UiIntVariable>(to_int, u"Choice");
    auto* item_list = VariableOf<UiTextVariable>(to_int, u"Item List");
    ASSERT_TRUE(number && item_list);
    EXPECT_EQ(number->GetValue(), 5);
    EXPECT_EQ(item_list->GetValue(), u"A=0,B=5,C=9");
    selector.SetValue(static_cast<short>(-3), nullptr);
    EXPECT_EQ(number->GetValue(), -3);
    // Writing the number back cuts it the same way: 70009 - 65536 = 4473.
    number->SetValue(70009, nullptr);
    EXPECT_EQ(selector.GetValue(), 4473);
}

// The value and the list drive each other, so each side has its own listener: a change echoed back
// would show as a second notice even where the value ends up right.
TEST(PatchMemListInB, ValueFromThePanelReachesTheListOnceAndDoesNotBounce)
{
    ProjectBuilder b;
    CUG* module = b.AddModule(b.Root(), u"PatchMemListIn_B");
    ASSERT_NE(module, nullptr);
    EnumSource list;
    list.GetMetaData().SetEnumList(u"Off,On,Auto");
    Feed(module, u"List Out", &list);
    auto* value = VariableOf<UiEnumVariable>(module, u"Value");
    ASSERT_NE(value, nullptr);
    Watch<short, MetaData_enum> list_listener(&list);
    Watch<short, MetaData_enum> value_listener(value);

    value->SetValue(2, nullptr);
    EXPECT_EQ(list.GetValue(), 2);
    EXPECT_EQ(list_listener.told, 1);
    EXPECT_EQ(value->GetValue(), 2);

    // Now the other direction: the list leads and the value follows, and the list must still hold
    // 1 afterwards.
    list.SetValue(1, nullptr);
    EXPECT_EQ(value->GetValue(), 1);
    EXPECT_EQ(value_listener.told, 2) << "once from the panel write, once from the list";
    EXPECT_EQ(list.GetValue(), 1);
}
