// Value relays: a splitter shares one value among its sources and its
// destination; a converter joins a GUI-side variable to a document variable
// with metadata. Every cycle ends, NaN included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "parameters/GuiPinTypes.h"
#include "parameters/in_gui_converter.h"
#include "parameters/in_gui_splitter.h"

namespace {

// A control that counts what it is told.
template <typename T, typename M>
struct Watcher final : control_std<T, M> {
    int told = 0;
    // Counts calls and not values, so a test can tell a change delivered once from one delivered
    // twice.
    void OnValueChanged() override { ++told; }
};

TEST(GuiRelays, ASplitterKeepsItsSourcesEqualAndTellsTheDestinationOnce)
{
    GuiPinOut<int32_t> s1(1), s2(2);
    in_gui_splitter<int32_t, MetaData_none> splitter;
    Watcher<int32_t, MetaData_none> destination;
    destination.ConnectTo(&splitter);
    // The first source brings the splitter to 1. The second then brings it to 2, which is written
    // back to the first, so the source added last decides the common value.
    splitter.AddFeature(&s1);
    splitter.AddFeature(&s2);
    EXPECT_EQ(s1.GetValue(), 2);
    EXPECT_EQ(s2.GetValue(), 2);
    EXPECT_EQ(splitter.GetValue(), 2);

    destination.told = 0;
    s1.SetValue(5, nullptr);
    EXPECT_EQ(splitter.GetValue(), 5);
    EXPECT_EQ(s2.GetValue(), 5);
    // The splitter passes 5 on to s2, whose own change comes back as an equal value and stops
    // there, so the destination hears of it once.
    EXPECT_EQ(destination.told, 1);

    // The destination's write reaches every source.
    destination.SetValue(8);
    EXPECT_EQ(s1.GetValue(), 8);
    EXPECT_EQ(s2.GetValue(), 8);
}

TEST(GuiRelays, ASourceHoldingTheSplittersZeroChangesNothing)
{
    // A new splitter holds 0 as well, so joining this source is no change. It must still be
    // counted as a source.
    GuiPinOut<float> zero(0.0f);
    in_gui_splitter<float, MetaData_ranged<float>> splitter;
    EXPECT_FLOAT_EQ(splitter.GetMetaData().GetMaximum(), 10.0f);
    Watcher<float, MetaData_ranged<float>> destination;
    destination.ConnectTo(&splitter);
    destination.told = 0;
    splitter.AddFeature(&zero);
    EXPECT_EQ(destination.told, 0);
    EXPECT_EQ(splitter.SourceCount(), 1u);
}

TEST(GuiRelays, DestroyingASplitterLetsGoOfItsSourcesWhichKeepTheirValues)
{
    GuiPinOut<bool> s1(false), s2(true);
    {
        in_gui_splitter<bool, MetaData_none> splitter;
        splitter.AddFeature(&s1);
        splitter.AddFeature(&s2);
        // The one control on this source belongs to the splitter.
        EXPECT_EQ(s1.Controls().size(), 1u);
    }
    EXPECT_TRUE(s1.Controls().empty());
    EXPECT_TRUE(s2.Controls().empty());
    // s1 began as false and became true when s2 joined; letting go does not restore the earlier
    // value.
    EXPECT_TRUE(s1.GetValue());
    EXPECT_TRUE(s2.GetValue());
}

TEST(GuiRelays, AConverterJoinsBothSidesAndSkipsItsOwnControl)
{
    variable<float, MetaData_ranged<float>> document(1.0f);
    Watcher<float, MetaData_ranged<float>> document_watcher;
    document_watcher.ConnectTo(&document);
    // Held by pointer so that it can be destroyed while the document variable and the watchers are
    // still there to be checked.
    auto converter = std::make_unique<in_gui_converter<float, MetaData_ranged<float>>>();
    // The converter is a variable for the GUI side and owns a control for the document side.
    // Connecting that control draws in the document's 1.0.
    converter->GetControl()->ConnectTo(&document);
    EXPECT_FLOAT_EQ(converter->GetValue(), 1.0f);
    Watcher<float, MetaData_none> gui_a, gui_b;
    gui_a.ConnectTo(converter.get());
    gui_b.ConnectTo(converter.get());
    gui_a.told = gui_b.told = document_watcher.told = 0;

    document.SetValue(3.0f, nullptr);
    EXPECT_FLOAT_EQ(converter->GetValue(), 3.0f);
    EXPECT_EQ(gui_a.told, 1);
    EXPECT_EQ(gui_b.told, 1);
    // One call per watcher: the document's change moves into the converter and on to the GUI side,
    // and is not written back as a second change.
    EXPECT_EQ(document_watcher.told, 1);

    gui_a.SetValue(4.0f);
    EXPECT_FLOAT_EQ(document.GetValue(), 4.0f);
    EXPECT_EQ(document_watcher.told, 2);
    EXPECT_EQ(gui_b.told, 2);
    EXPECT_EQ(gui_a.told, 1);  // the writer

    converter.reset();
    EXPECT_EQ(document.Controls().size(), 1u);  // only the watcher is left
    EXPECT_FALSE(gui_a.IsConnected());
}

// NaN never compares equal to itself; the same NaN ends the cycle.
TEST(GuiRelays, ANanEndsTheCycleAsEqual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    variable<float, MetaData_ranged<float>> document(1.0f);
    in_gui_converter<float, MetaData_ranged<float>> converter;
    converter.GetControl()->ConnectTo(&document);
    // If NaN were compared with plain equality, the converter and the document would keep handing
    // it to each other as a new value.
    document.SetValue(nan, nullptr);
    EXPECT_TRUE(std::isnan(converter.GetValue()));
    // Leaving NaN still has to count as a change, and so does returning to it from the GUI side
    // below.
    converter.SetValue(2.0f, nullptr);
    EXPECT_FLOAT_EQ(document.GetValue(), 2.0f);
    converter.SetValue(nan, nullptr);
    EXPECT_TRUE(std::isnan(document.GetValue()));

    GuiPinOut<float> s1(0.0f), s2(0.0f);
    in_gui_splitter<float, MetaData_ranged<float>> splitter;
    splitter.AddFeature(&s1);
    splitter.AddFeature(&s2);
    // The NaN passes from s1 through the splitter to s2, and s2's report must be taken as equal
    // for the round to end.
    s1.SetValue(nan, nullptr);
    EXPECT_TRUE(std::isnan(s2.GetValue()));
    EXPECT_TRUE(std::isnan(splitter.GetValue()));
}

}  // namespace
