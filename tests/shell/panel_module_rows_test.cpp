// The built-in GUI rows of the film-strip faces, the group box and the
// patch selector: their flags, names, pin lists and the panel object each
// makes.
#include <gtest/gtest.h>

#include <memory>

#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBmpCtrl3Joystick.h"
#include "gui/CMyBmpCtrl3Tinted.h"
#include "gui/CPanelBoxWnd.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

namespace {

TEST(PanelModuleRows, RegisteredWithTheirPinsAndPanelObjects)
{
    struct Case {
        const char16_t* id;
        const char16_t* group;
        const char16_t* name;
        int flags;
        std::size_t pins;
        const char16_t* filename_default;  // pin 1, null where it is no file name
    };
    const Case cases[] = {
        {u"Image2", u"Sub-Controls", u"Image2", 0x180, 9, u"knob_sm"},
        {u"ImageJoystick", u"Sub-Controls", u"Joystick Image2", 0x180, 11, u"joystick_knob"},
        {u"ImageTinted", u"Sub-Controls", u"Tinted Image2", 0x180, 15, u"knob_sm"},
        {u"Panel Group2", u"Controls", u"Panel Group2", 0x80, 1, nullptr},
        // Its processing record's string ids name it, and the string table
        // has no entries for them.
        {u"VN Patch Automator", u"", u"", 0x1C0, 16, nullptr},
    };
    for (const Case& c : cases) {
        Module_Info* type = ModuleRegistry::Instance().LookupModuleInfo(CString(c.id));
        ASSERT_NE(type, nullptr) << CString(c.id).ToUtf8();
        EXPECT_EQ(type->GetFlags() & 0xFFF, c.flags) << CString(c.id).ToUtf8();
        EXPECT_EQ(type->GetGroupName(), c.group);
        EXPECT_EQ(type->GetName(), c.name);
        EXPECT_EQ(type->GuiPins().size(), c.pins) << CString(c.id).ToUtf8();
        if (c.filename_default) {
            ASSERT_NE(type->FindGuiPin(1), nullptr);
            EXPECT_EQ(CString(type->FindGuiPin(1)->GetDefault(nullptr)), c.filename_default);
        }
        std::unique_ptr<CObject> object(type->CreateGuiObject());
        auto* pins = dynamic_cast<HasGuiPins*>(object.get());
        ASSERT_NE(pins, nullptr) << CString(c.id).ToUtf8();
        EXPECT_EQ(static_cast<std::size_t>(pins->GetPinCount()), c.pins);
    }
}

}  // namespace
