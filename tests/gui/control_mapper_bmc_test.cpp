// The enumeration mapper of film-strip faces: radio buttons of one entry,
// step buttons that wrap at both ends (and from a value not in the list),
// and the rotary switch over the normalised value.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/CMyBmpCtrl.h"
#include "gui/control_mapper_bmc.h"
#include "parameters/generic_parameter.h"

namespace {

class ListParameter final : public generic_parameter {
public:
    ListParameter(const char16_t* value, const char16_t* list) : value_(value), list_(list) {}
    CString GetValueText() override { return value_; }
    void SetValueText(const CString& text) override
    {
        value_ = text;
        ++writes;
        NotifyValueChanged();
    }
    // An outside change that does not count as a write from a face.
    void Change(const char16_t* text)
    {
        value_ = CString(text);
        NotifyValueChanged();
    }
    CString GetLabel() override { return {}; }
    void SetLabel(const CString&) override {}
    int GetDatatype() override { return DT_ENUM; }
    CString GetEnumList() override { return list_; }
    void GetHint(CString& hint) override { hint = u"choose"; }
    int writes = 0;

private:
    CString value_, list_;
};

// A face with its mapper; the face owns the mapper.
std::unique_ptr<CMyBmpCtrl> Face(ListParameter& p, int mode, const char16_t* entry = u"")
{
    return std::make_unique<CMyBmpCtrl>(CString(u"button_sm"),
                                        std::make_unique<control_mapper_bmc_enum>(&p, mode, CString(entry)));
}

TEST(ControlMapperBmcEnum, RadioButtonsShowAndSelectTheirEntry)
{
    ListParameter p(u"2", u"A=1,B=2,C=3");
    std::vector<std::unique_ptr<CMyBmpCtrl>> buttons;
    for (const char16_t* entry : {u"1", u"2", u"3"})
        buttons.push_back(Face(p, control_mapper_bmc_enum::kModeEntry, entry));
    auto shown = [&buttons] {
        std::vector<float> v;
        for (auto& b : buttons) v.push_back(b->GetValue());
        return v;
    };
    EXPECT_EQ(shown(), (std::vector<float>{0, 1, 0}));
    buttons[2]->GetMapper()->SetValue(1.0f);
    EXPECT_EQ(p.GetValueText(), u"3");
    EXPECT_EQ(shown(), (std::vector<float>{0, 0, 1}));
    // Releasing a radio button does not switch it off.
    buttons[2]->GetMapper()->SetValue(0.0f);
    EXPECT_EQ(p.GetValueText(), u"3");
    EXPECT_EQ(p.writes, 1);
    CString hint;
    buttons[0]->GetMapper()->GetHint(hint);
    EXPECT_EQ(hint, u"choose");
}

TEST(ControlMapperBmcEnum, StepButtonsWrapAtBothEndsAndFromAValueNotInTheList)
{
    struct Case {
        int mode;
        const char16_t* list;
        const char16_t* from;
        const char16_t* to;
    };
    const Case cases[] = {
        {control_mapper_bmc_enum::kModeNext, u"A=1,B=2,C=3", u"1", u"2"},
        {control_mapper_bmc_enum::kModeNext, u"A=1,B=2,C=3", u"3", u"1"},
        {control_mapper_bmc_enum::kModeNext, u"A=1,B=2,C=3", u"7", u"1"},
        {control_mapper_bmc_enum::kModePrevious, u"A=1,B=2,C=3", u"2", u"1"},
        {control_mapper_bmc_enum::kModePrevious, u"A=1,B=2,C=3", u"1", u"3"},
        {control_mapper_bmc_enum::kModePrevious, u"A=1,B=2,C=3", u"7", u"3"},
        {control_mapper_bmc_enum::kModeNext, u"range 4,6", u"6", u"4"},
        {control_mapper_bmc_enum::kModePrevious, u"x", u"0", u"0"},  // one entry: stays
        {control_mapper_bmc_enum::kModeNext, u"", u"5", u"5"},       // no entry: nothing to step to
    };
    for (const Case& c : cases) {
        ListParameter p(c.from, c.list);
        auto face = Face(p, c.mode);
        face->GetMapper()->SetValue(1.0f);
        EXPECT_EQ(p.GetValueText(), c.to) << c.mode << " from " << CString(c.from).ToUtf8();
        EXPECT_EQ(face->GetValue(), 1.0f);
    }
    // Pressed with 0 it changes only what the button shows.
    ListParameter p(u"2", u"A=1,B=2,C=3");
    auto face = Face(p, control_mapper_bmc_enum::kModeNext);
    face->GetMapper()->SetValue(0.0f);
    EXPECT_EQ(p.GetValueText(), u"2");
    EXPECT_EQ(p.writes, 0);
    EXPECT_EQ(face->GetValue(), 0.0f);
}

TEST(ControlMapperBmcEnum, RotarySwitchShowsTheListPositionAndSetsTheNormalisedValue)
{
    ListParameter p(u"2", u"A=1,B=2,C=3");
    auto face = Face(p, control_mapper_bmc_enum::kModeRotary);
    EXPECT_FLOAT_EQ(face->GetMapper()->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(face->GetValue(), 0.5f);
    // Turned to 0.8: the third entry, and the face stays where it was turned to.
    face->GetMapper()->SetValue(0.8f);
    EXPECT_EQ(p.GetValueText(), u"3");
    EXPECT_FLOAT_EQ(face->GetMapper()->GetValue(), 0.8f);
    EXPECT_FLOAT_EQ(face->GetValue(), 0.8f);
    // A change from elsewhere puts it on the entry's place.
    p.Change(u"1");
    EXPECT_FLOAT_EQ(face->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(face->GetMapper()->GetValue(), 0.0f);
    // A value not in the list shows the start.
    p.Change(u"9");
    EXPECT_FLOAT_EQ(face->GetValue(), 0.0f);
}

TEST(ControlMapperBmcEnum, AParameterThatGoesAwayEndsTheWatch)
{
    auto p = std::make_unique<ListParameter>(u"2", u"A=1,B=2");
    auto face = Face(*p, control_mapper_bmc_enum::kModeNext);
    p.reset();
    face->GetMapper()->SetValue(1.0f);  // nothing left to step
    EXPECT_EQ(face->GetValue(), 1.0f);
}

}  // namespace
