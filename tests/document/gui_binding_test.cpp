// GUI pins declared in processing pin lists bind to GUI value objects of
// their module, and wires between such pins connect those objects; the
// title pin carries the module's name to panels.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/GuiBindingTypes.h"
#include "registry/IPlug.h"
#include "registry/Module_Info.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

TEST(GuiBinding, OutputVariableFeedsTheWiredInputControl)
{
    ProjectBuilder b;
    CUG* source = b.AddModule(b.Root(), u"Test Gui Float Out");
    CUG* sink = b.AddModule(b.Root(), u"Test Gui Float In");
    IPlug* out = PinNamed(source, u"Gui Value");
    IPlug* in = PinNamed(sink, u"Gui In");
    // The two ends hold different kinds of object: the output owns a variable, the input a control
    // that can follow one. The dynamic casts check the concrete types before either is used.
    auto* variable = dynamic_cast<GuiFloatVariable*>(out->GetGuiVariable());
    auto* control = dynamic_cast<control_std<float, MetaData_ranged<float>>*>(in->GetGuiControl());
    ASSERT_NE(variable, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_FLOAT_EQ(variable->GetValue(), 1.0f);  // the description's default
    EXPECT_EQ(out->GetValueText(), u"1");
    EXPECT_FALSE(control->IsConnected());

    CLine2* wire = b.Connect(b.Root(), out, in);
    // The wire has to exist before the input is asked to bind, because the wire tells it which
    // output to follow.
    in->ConnectGuiBinding();
    EXPECT_TRUE(control->IsConnected());
    // Setting the output's default as text changes its variable, and the connected control
    // follows. The number 2.5 and the text "2.5" are two views of that one value.
    out->SetDefault(u"2.5");
    EXPECT_FLOAT_EQ(control->GetValue(), 2.5f);
    EXPECT_EQ(out->GetValueText(), u"2.5");

    // Taking the wire away disconnects the input's control.
    wire->Delete();
    EXPECT_FALSE(control->IsConnected());
}

TEST(GuiBinding, ModuleNameIsItsShortNameProperty)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc", u"First");
    FeatureInfo info;
    ASSERT_TRUE(osc->GetFeature(0, info));
    EXPECT_FALSE(osc->GetFeature(1, info));
    // Index 1 was refused just above, so index 0 is asked again to make sure info holds the result
    // of a successful call.
    ASSERT_TRUE(osc->GetFeature(0, info));
    EXPECT_EQ(std::u16string_view(info.name), u"Short Name");
    EXPECT_EQ(info.flags, 256);
    auto* name = dynamic_cast<variable_base<CString, MetaData_none>*>(info.feature);
    ASSERT_NE(name, nullptr);
    // Writing through the property changes the title itself, not a copy of it.
    name->SetValue(u"Edited", nullptr);
    EXPECT_EQ(osc->GetTitle(), u"Edited");
}

TEST(GuiBinding, TheTitlePinCarriesTheModulesNameFromEverySource)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    ASSERT_NE(osc, nullptr);
    // A module added without a title shows the name of its type.
    EXPECT_EQ(osc->GetTitlePin().GetValue(), osc->GetType()->GetName());
    GuiPinIn<CString> panel;
    // The panel's pin is connected directly to the title pin, without a wire in the container. It
    // then has to follow both SetTitle and a write through the module's property.
    panel.ConnectTo(&osc->GetTitlePin());
    osc->SetTitle(u"Renamed");
    EXPECT_EQ(panel.GetValue(), u"Renamed");
    FeatureInfo info;
    ASSERT_TRUE(osc->GetFeature(0, info));
    // The static cast relies on the feature's type, which the test above establishes with a
    // dynamic cast.
    static_cast<variable_base<CString, MetaData_none>*>(info.feature)->SetValue(u"Edited", nullptr);
    EXPECT_EQ(panel.GetValue(), u"Edited");

    // Loading creates new modules, so the renamed one is looked for by its title. If the title
    // were not stored, the search would end with null. The loaded project owns the module and has
    // to stay alive while it is used.
    std::unique_ptr<Project> loaded = LoadProject(b.Store());
    CUG* again = nullptr;
    for (POSITION pos = loaded->root->GetFirstModulePosition(); pos;)
        if (CUG* m = loaded->root->GetNextModule(pos); m && m->GetTitle() == u"Edited") again = m;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTitlePin().GetValue(), u"Edited");
}
