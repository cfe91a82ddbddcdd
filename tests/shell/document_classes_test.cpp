// The classes a project archive can create by name: all of the start-up's
// class table, in its order, with its schemas; stored projects still load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/CVarnolaDocVST.h"
#include "shell/DocumentClasses.h"
#include "testkit/MessageCapture.h"
#include "testkit/TestProjects.h"

namespace {

// One expected class: the name an archive uses for it, its schema number and what IsVersionable()
// must answer. Rows are used in two ways: the names together give the expected order, and a lookup
// by name gives the schema and flag to compare. Only CContainer (95) and CPlug2 (2) are
// versionable, and only they have a schema other than 1.
struct ClassRow {
    std::string_view name;
    std::uint16_t schema;
    bool versionable;
};

// The start-up's class table, in its order.
constexpr ClassRow kTable[] = {
    {"CAnimBitmap", 1, false},
    {"CFeedbackDelayMidi", 1, false},
    {"CContainer", 95, true},
    {"CControlPlugs", 1, false},
    {"CFeedbackDelay", 1, false},
    {"CLine2", 1, false},
    {"CMidiAutomator", 1, false},
    {"CControl", 1, false},
    {"control_ob", 1, false},
    {"control_ob_base", 1, false},
    {"Cosc_sf", 1, false},
    {"CPlugin", 1, false},
    {"CSwitch", 1, false},
    {"Ctl_Combo", 1, false},
    {"Ctl_Env_Edit", 1, false},
    {"Ctl_FreqAn", 1, false},
    {"Ctl_Keyboard", 1, false},
    {"Ctl_Keyboard2", 1, false},
    {"Ctl_LED", 1, false},
    {"Ctl_PeakMeter", 1, false},
    {"Ctl_PushButton", 1, false},
    {"Ctl_SamplePlay2", 1, false},
    {"Ctl_SelfDrawing", 1, false},
    {"Ctl_SelfDrawing2", 1, false},
    {"Ctl_Slider", 1, false},
    {"Ctl_Soundfont_base", 1, false},
    {"Ctl_Text", 1, false},
    {"Ctl_tty", 1, false},
    {"Ctl_VoltMeter", 1, false},
    {"Ctl_VST_Plugin", 1, false},
    {"Ctl_WaveShape", 1, false},
    {"Ctl_WaveShape2", 1, false},
    {"CUG", 1, false},
    {"CUG_with_patches", 1, false},
    {"CDocOb", 1, false},
    {"CDrumSeq", 1, false},
    {"CGraphicObject", 1, false},
    {"imbedded_file", 1, false},
    {"InterfaceObject", 1, false},
    {"Module_Info3", 1, false},
    {"CPatchManager", 1, false},
    {"CPattSeq", 1, false},
    {"CPlug2", 2, true},
    {"CPlug4", 1, false},
    {"Plug_decorator_autoduplicate", 1, false},
    {"Plug_decorator_default", 1, false},
    {"Plug_decorator_namable", 1, false},
    {"Plug_decorator_sdk2", 1, false},
    {"PlugDescriptionDecorator", 1, false},
    {"CPlugin2", 1, false},
    {"CPlugIO4", 1, false},
    {"CPlugSdk2Dynamic", 1, false},
    {"PlugDescriptionSelfContained", 1, false},
    {"CSkinBitmap", 1, false},
    {"SkinInfo", 1, false},
    {"SkinFontInfo", 1, false},
    {"CStepSeq", 1, false},
    {"CStepSeq2", 1, false},
    {"CUG2", 1, false},
    {"Module_Info", 1, false},
    {"ui_animation_scaler_db", 1, false},
    {"ui_bool_splitter", 1, false},
    {"ui_bools_to_enum", 1, false},
    {"ui_control2", 1, false},
    {"ui_conv_enum_int_text", 1, false},
    {"ui_conv_int_text_enum", 1, false},
    {"ui_enum_to_bools", 1, false},
    {"ui_float_scaler", 1, false},
    {"ui_incrementor", 1, false},
    {"ui_incrementor2", 1, false},
    {"ui_param_enum_in_B", 1, false},
    {"ui_system_command", 1, false},
    {"ui_text_to_float", 1, false},
};

// Panel classes whose work lands beside this table's; each joins at its
// row and leaves this list then.
const std::set<std::string_view> kStillToCome = {};

}  // namespace

TEST(DocumentClasses, TheTableInItsOrderWithItsSchemas)
{
    RegisterDocumentClasses();
    const auto registered = DocumentClassTable();
    // Rows still to come are left out without disturbing the order of the rest. With the set
    // empty, each row of kTable is expected.
    std::vector<std::string_view> expected;
    for (const ClassRow& row : kTable)
        if (!kStillToCome.contains(row.name)) expected.push_back(row.name);
    std::vector<std::string_view> names;
    for (const CRuntimeClass* cls : registered) names.emplace_back(cls->m_lpszClassName);
    // A class still to come that has landed must leave kStillToCome.
    std::vector<std::string_view> landed;
    std::ranges::copy_if(names, std::back_inserter(landed),
                         [](std::string_view name) { return kStillToCome.contains(name); });
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty vector.
    EXPECT_TRUE(landed.empty()) << "registered now: " << landed.front();
    // Comparing the whole lists catches a missing, extra, repeated or swapped class, which the
    // lookups by name below would not all notice.
    EXPECT_EQ(names, expected);

    for (const CRuntimeClass* cls : registered) {
        const std::string_view name = cls->m_lpszClassName;
        const auto* row = std::ranges::find_if(kTable, [name](const ClassRow& r) { return r.name == name; });
        // A registered name without a row gives the end pointer. ASSERT leaves the test there,
        // before the next lines would read through it.
        ASSERT_NE(row, std::end(kTable)) << name;
        EXPECT_EQ(cls->GetSchemaNumber(), row->schema) << name;
        // A flag that differs from the row fails even when the schema number agrees, since the two
        // are checked apart.
        EXPECT_EQ(cls->IsVersionable(), row->versionable) << name;
        EXPECT_NE(cls->m_pfnCreateObject, nullptr) << name << " cannot be created by name";
        // The pointers are compared, not the names: the lookup must give the very object listed in
        // the table, so another class object answering to the same name would fail.
        EXPECT_EQ(CClassRegistry::Global().Find(name), cls) << name;
    }
}

TEST(DocumentClasses, StoredProjectsStillLoad)
{
    // Archives name each class once, at its first object, and refer to it
    // by the file's own index after that: the registry is looked up by name.
    for (const char* name : {"level", "voices", "chorus_delay", "gain", "skinned"}) {
        std::vector<uint8_t> bytes = vn::testkit::ReadTestProject(name);
        // The capture is made before the document and destroyed after it, so a message raised
        // while loading or tearing down reaches it. The count is read while the document is still
        // alive.
        vn::testkit::MessageCapture messages;
        CVarnolaDocVST doc(nullptr);
        EXPECT_TRUE(doc.ReadProject(bytes, std::string("/plugins/") + name + ".so")) << name;
        EXPECT_EQ(messages.Count(), 0u) << name;
        // A project can be read without a message and still lack its content, so the top container
        // is asked for separately.
        EXPECT_NE(doc.GetTopContainer(), nullptr) << name;
    }
}
