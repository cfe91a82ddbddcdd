// The automation decorator (sizing, finding its automator from below) and
// the patch selector's pins: values from the host handed on without being
// sent back, previous/next on release inside 0..127, and commands as
// pulses.
#include <gtest/gtest.h>

#include <vector>

#include "engine/PinDescription.h"
#include "gui/CGroup.h"
#include "gui/CPatchSelDecorator.h"
#include "gui/CVarnolaViewBase.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "parameters/GuiPinTypes.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::PanelWindow;

namespace {

// What a host parameter would receive: every value written into it.
template <typename T>
class Recorder final : public GuiPinOut<T> {
public:
    // The value is logged before the base class stores it and passes it on. If that causes another
    // write to come back, the log still shows the two in the order they began.
    void SetValue(const T& value, generic_control* source) override
    {
        written.push_back(value);
        GuiPinOut<T>::SetValue(value, source);
    }
    // Holds every write, including those a test makes itself in the host's role, so tests either
    // clear it or count their own writes in.
    std::vector<T> written;
};

// The selector with its host-side inputs fed by recorders and a widget's
// buttons and program choice as outputs feeding it.
struct Selector {
    // Declared first, so it exists before the features bound to it in the constructor and is
    // destroyed after them.
    CPatchSelDecorator selector;
    Recorder<int> program;   // the host's "Program"
    Recorder<int> commands;  // the host's "PatchCommands"
    GuiPinOut<bool> increment, decrement, copy;

    Selector()
    {
        Bind(CPatchSelDecorator::PN_PROGRAM_IN, program);
        Bind(CPatchSelDecorator::PN_PATCH_COMMAND, commands);
        Bind(CPatchSelDecorator::PN_INCREMENT, increment);
        Bind(CPatchSelDecorator::PN_DECREMENT, decrement);
        Bind(CPatchSelDecorator::PN_COPY_BUTTON, copy);
    }
    // ASSERT_TRUE may only be used in a function returning void, which a constructor is not, hence
    // this helper. A failed binding marks the test as failed, but the constructor goes on with the
    // next one.
    void Bind(int index, generic_feature& feature) { ASSERT_TRUE(selector.GetPin(index)->BindTo(&feature)); }
    // Reads the value that a program widget connected to the selector would be given.
    int ProgramOut()
    {
        return dynamic_cast<GuiPinOut<int>*>(selector.GetPin(CPatchSelDecorator::PN_PROGRAM_OUT))->GetValue();
    }
    // A full click, down and then up. The selector acts on the second write, so a single true
    // would leave the button held.
    void Press(GuiPinOut<bool>& button)
    {
        button.SetValue(true, nullptr);
        button.SetValue(false, nullptr);
    }
};

TEST(PatchSelector, StepsOnReleaseOnlyInsideTheProgramRange)
{
    struct Case {
        int program;
        bool up;
        int expected;  // the host's program afterwards
    };
    // The first two cases reach and then hit the upper end: 126 steps to 127, and 127 stays. The
    // other two do the same below: 0 stays, and 5 steps to 4.
    const Case cases[] = {{126, true, 127}, {127, true, 127}, {0, false, 0}, {5, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << (c.up ? " up" : " down"));
        Selector s;
        s.program.SetValue(c.program, nullptr);
        EXPECT_EQ(s.ProgramOut(), c.program);  // handed on to the widgets
        // Drops the write the test has just made as the host, so that what remains afterwards
        // comes from the selector alone.
        s.program.written.clear();
        GuiPinOut<bool>& button = c.up ? s.increment : s.decrement;
        button.SetValue(true, nullptr);
        EXPECT_TRUE(s.program.written.empty()) << "held down: nothing yet";
        button.SetValue(false, nullptr);
        EXPECT_EQ(s.program.GetValue(), c.expected);
        // At the ends of the range the selector writes nothing at all, not the same value again:
        // 127 going up leaves the log empty, while 126 going up logs one write.
        EXPECT_EQ(s.program.written.size(), c.expected == c.program ? 0u : 1u);
    }
}

TEST(PatchSelector, AValueFromTheHostIsNotSentBack)
{
    Selector s;
    s.program.SetValue(9, nullptr);
    s.program.SetValue(10, nullptr);
    EXPECT_EQ(s.ProgramOut(), 10);
    // Both entries are the test's own writes. A value echoed back by the selector would appear as
    // an extra entry.
    EXPECT_EQ(s.program.written, (std::vector<int>{9, 10}));
}

// The editor's root view, without a window.
class EditorView final : public CVarnolaViewBase {
public:
    // Lets go of children still attached without deleting them, since what the test adds is not
    // allocated for the view to own.
    ~EditorView() override { OrphanChildren(); }
};

TEST(PatchSelector, CopyAndFileCommandsArePulses)
{
    Selector s;
    // Not in the editor's view: the copy button sends nothing.
    s.Press(s.copy);
    EXPECT_TRUE(s.commands.written.empty());

    EditorView view;
    // The selector is a member of s, so it is added without passing ownership.
    view.AddChild(&s.selector);
    s.copy.SetValue(true, nullptr);
    EXPECT_TRUE(s.commands.written.empty()) << "pressing sends nothing";
    // The command goes out on release and is followed at once by 0, so the parameter does not stay
    // at the command's value.
    s.copy.SetValue(false, nullptr);
    EXPECT_EQ(s.commands.written, (std::vector<int>{CPatchSelDecorator::kCopyCommand, 0}));
    // From here the selector is outside the editor's view again. The file command below therefore
    // has to work where the copy button sent nothing.
    view.RemoveChild(&s.selector);
    s.commands.written.clear();

    auto* file = dynamic_cast<GuiPinOut<int>*>(s.selector.GetPin(CPatchSelDecorator::PN_FILE_DROPDOWN));
    ASSERT_NE(file, nullptr);
    // The chosen number is passed on unchanged as the command, then followed by the same 0 as for
    // copy.
    file->SetValue(4, nullptr);
    EXPECT_EQ(s.commands.written, (std::vector<int>{4, 0}));
}

TEST(PatchSelector, ChannelItemListIsFixed)
{
    CPatchSelDecorator selector;
    auto* list = dynamic_cast<GuiPinOut<CString>*>(selector.GetPin(CPatchSelDecorator::PN_CHANNEL_ITEM_LIST));
    ASSERT_NE(list, nullptr);
    // The text is there straight after construction, with no pin bound. "All" carries an explicit
    // value of -1.
    EXPECT_EQ(list->GetValue(), CString(u"All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"));
    // A list widget choosing "All" sets the host's channel to -1.
    Recorder<int> channel;
    ASSERT_TRUE(selector.GetPin(CPatchSelDecorator::PN_MIDI_CHANNEL_IN)->BindTo(&channel));
    // The write enters at the widget's side, and the bound host feature must receive it even
    // though it lies below the listed channels 1 to 16.
    dynamic_cast<GuiPinOut<int>*>(selector.GetPin(CPatchSelDecorator::PN_CHANNEL))->SetValue(-1, nullptr);
    EXPECT_EQ(channel.GetValue(), -1);
}

TEST(PatchSelector, PinTableMatchesTheModule)
{
    PinDescription pin;
    // Counts indices from 0 up until GetPinInfo refuses one, so a table longer or shorter than
    // kPinCount fails the comparison below.
    int count = 0;
    while (CPatchSelDecorator::GetPinInfo(count, &pin)) ++count;
    EXPECT_EQ(count, CPatchSelDecorator::kPinCount);
    ASSERT_TRUE(CPatchSelDecorator::GetPinInfo(CPatchSelDecorator::PN_PATCH_COMMAND_LIST, &pin));
    EXPECT_EQ(pin.parameter_field, FT_ENUM_LIST);
    // Compared for equality and not by testing bits, so an additional flag fails as well as an
    // absent one.
    EXPECT_EQ(pin.flags, static_cast<uint32_t>(IO_PRIVATE | IO_HOST_CONNECT));
    CPatchSelDecorator selector;
    // Ties the description table to the object: each index the table describes must also have a
    // real pin.
    for (int i = 0; i < count; ++i) EXPECT_NE(selector.GetPin(i), nullptr) << i;
}

TEST(AutomationDecorator, FindsTheAutomatorThroughNestedGroupsAndNothingOutside)
{
    auto* decorator = new PatchAutomationDecorator_ui(nullptr);
    auto* outer = new CGroup;
    auto* inner = new CGroup;
    auto* control = new Box(vn::gdi::RGB(1, 2, 3));
    inner->AddOwnedChild(control);
    outer->AddOwnedChild(inner);
    decorator->AddOwnedChild(outer);
    // The search climbs from the control through inner and outer to the decorator, so the depth of
    // nesting must not matter.
    EXPECT_EQ(FindPatchAutomator(control), decorator->GetAutomator());
    // The search includes the object it starts from, so a decorator finds its own automator.
    EXPECT_EQ(FindPatchAutomator(decorator), decorator->GetAutomator());
    Box loose(vn::gdi::RGB(1, 2, 3));
    // With no decorator among its parents the result is null, and a null start gives null too.
    EXPECT_EQ(FindPatchAutomator(&loose), nullptr);
    EXPECT_EQ(FindPatchAutomator(nullptr), nullptr);
    delete decorator;
}

TEST(AutomationDecorator, TakesItsContentsSizeAtItsOwnCorner)
{
    PatchAutomationDecorator_ui decorator(nullptr);
    auto* content = new Box(vn::gdi::RGB(1, 2, 3));
    decorator.AddOwnedChild(content);
    decorator.SetRect(CRect(10, 20, 210, 120));
    // The content's rectangle is in the decorator's coordinates: it starts at (0, 0) and takes the
    // full size, 210 - 10 = 200 by 120 - 20 = 100.
    EXPECT_EQ(content->GetRect(), CRect(0, 0, 200, 100));
    content->SetRect(CRect(0, 0, 300, 100));
    // Now the size flows the other way. The decorator keeps its corner (10, 20) and takes the
    // content's new width, so its right edge becomes 10 + 300 = 310.
    decorator.OnChildRectChanged(content);
    EXPECT_EQ(decorator.GetRect(), CRect(10, 20, 310, 120));
}

}  // namespace
