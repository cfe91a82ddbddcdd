#pragma once
// The table of a parameter host's parameters that a hosted plug-in without
// an editor shows in its panel: one row per parameter, sorted by path, with
// its label, a knob, its value, its range and its controller, each cell a
// sub-control bound to the parameter's fields through the table's own
// automator. The compact form keeps the path, range, Ignore PC and Private
// cells, without width. The table does not rebuild when parameters are
// added. GUI thread only.
#include <cstdint>
#include <memory>

#include "gui/CGroup.h"

class GuiPatchAutomator;

class ControlClient_automation2 final : public CTableGroup {
public:
    enum Column : int {
        kPathColumn,
        kGapColumn,
        kLabelColumn,
        kKnobColumn,
        kValueColumn,
        kLoColumn,
        kHiColumn,
        kControllerColumn,
        kIgnorePcColumn,
        kPrivateColumn,
        kValueConverterColumn,
        kIgnorePcConverterColumn,
        kPrivateConverterColumn,
        kAutomationConverterColumn,
        kLoConverterColumn,
        kHiConverterColumn,
        kColumnCount,
    };
    static constexpr vn::gdi::COLORREF kBackground = vn::gdi::RGB(255, 255, 255);

    // Takes the automator (its host lists the parameters); module_handle
    // names the object whose parameters are listed.
    ControlClient_automation2(GuiPatchAutomator* automator, int32_t module_handle, bool compact);
    // The automator goes first (its pins leave the cells), then the table.
    ~ControlClient_automation2() override;

    bool RespondsToMouse() override { return true; }
    void Draw(CDC& dc) override;

    // The column's width in either form (0: the cells have no width).
    static int ColumnWidth(int column, bool compact);
    // The column's heading; null for the columns without one.
    static const char16_t* ColumnTitle(int column);

private:
    void AddHeadings(bool compact);
    void AddRows(int32_t module_handle, bool compact);

    std::unique_ptr<GuiPatchAutomator> automator_;
};
