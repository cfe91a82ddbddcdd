/*
 * Builds a table with a heading row and a row of live controls per parameter that the automator's
 * host lists. The constructor sets the column widths, adds the headings and then the rows; AddRows
 * sorts the parameters by path and has a RowBuilder make the cells of each. A cell either has its
 * pins bound to parameter fields by the automator, or is connected to a converter in a column
 * without width, which is bound in its place. After construction the bindings carry the values and
 * the table itself only draws.
 */
#include "gui/ControlClient_automation2.h"

#include <cstdlib>
#include <map>
#include <string>

#include "controls/ui_conv_automation_text.h"
#include "controls/ui_conv_bool_int.h"
#include "controls/ui_conv_float_text.h"
#include "controls/ui_conv_int_text.h"
#include "controls/ui_list_entry3.h"
#include "controls/ui_menu_popup.h"
#include "controls/ui_text_entry3.h"
#include "document/parameter_vst.h"
#include "engine/PinTypes.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/VisualFlags.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/IGuiHostParameter.h"
#include "parameters/TypedValues.h"
#include "platform/gdi/CDC.h"

namespace {

using Table = ControlClient_automation2;

struct ColumnRecord {
    const char16_t* title;
    int full;
    int compact;
};

// Indexed by Table::Column, so the entries must stay in the order of that enum. The last six
// belong to the converter columns, without title or width in either form. The full widths add up
// to 872, the compact ones to 392, because Path, Lo, Hi, Ignore PC and Private drop to 0.
constexpr ColumnRecord kColumns[Table::kColumnCount] = {
    {u"Path", 180, 0},     {nullptr, 12, 12},   {u"Label", 160, 160}, {nullptr, 40, 40},
    {u"Value", 80, 80},    {u"Lo", 80, 0},      {u"Hi", 80, 0},       {u"Controller", 100, 100},
    {u"Ignore PC", 80, 0}, {u"Private", 60, 0}, {nullptr, 0, 0},      {nullptr, 0, 0},
    {nullptr, 0, 0},       {nullptr, 0, 0},     {nullptr, 0, 0},      {nullptr, 0, 0},
};

constexpr const char16_t* kHeadingStyle = u"properties_heading";
// These lists take their choice from a bool to int converter, so the order of the two words
// decides which one a value shows.
constexpr const char16_t* kBoolItems = u"false,true";
constexpr const char16_t* kKnobImage = u"knob_sm";
constexpr const char16_t* kDecimalPlaces = u"3";
constexpr const char16_t* kOn = u"1";
constexpr const char16_t* kOff = u"0";

// A text field of the parameter; empty when it gives none.
std::u16string FieldText(IGuiHostParameter& parameter, int32_t field)
{
    void* data = nullptr;
    int32_t size = 0;
    std::u16string text;
    // A failed call, a null buffer or a size of 0 leaves the text empty.
    if (parameter.GetFieldRaw(field, 0, data, size) == 0 && data && size > 0) FromRawValue(data, size, text);
    // The buffer passes to the caller and is released even after a failed call; freeing null does
    // nothing.
    std::free(data);
    return text;
}

// The field's datatype, or -1 when the call reports failure, whatever it left in the variable.
int32_t FieldType(IGuiHostParameter& parameter, int32_t field)
{
    int32_t datatype = -1;
    return parameter.GetFieldType(field, datatype) == 0 ? datatype : -1;
}

// Calls one of the bool getters through a member pointer. A failed call reads as false, so a
// parameter that gives no answer counts as neither reserved nor private.
bool Flag(int32_t (IGuiHostParameter::*read)(bool&), IGuiHostParameter& parameter)
{
    bool value = false;
    return (parameter.*read)(value) == 0 && value;
}

// The cells of one row, added in the order they take the focus.
class RowBuilder {
public:
    RowBuilder(Table& table, GuiPatchAutomator& automator, int32_t handle, int row, int& tab)
        : table_(table), automator_(automator), handle_(handle), row_(row), tab_(tab)
    {}

    // Picks the cells from the datatype and the flags, and leaves a column empty where a cell does
    // not apply. Flags and types are read once, so a later change in them does not alter the row,
    // while bound fields stay connected.
    void Build(IGuiHostParameter& parameter, bool compact)
    {
        // A hosted plug-in's parameters never lock their value and always
        // take a controller.
        const bool locked = Flag(&IGuiHostParameter::IsReserved, parameter);
        const bool no_controller = Flag(&IGuiHostParameter::IsPrivate, parameter);
        const int32_t datatype = FieldType(parameter, FT_VALUE);
        const bool hosted = dynamic_cast<parameter_vst*>(&parameter) != nullptr;
        // An int is an enumeration when its list field is of text type; it then gets a list to
        // choose from and no range cells.
        const bool enumeration = datatype == DT_INT && FieldType(parameter, FT_ENUM_LIST) == DT_TEXT;
        const std::u16string extension = datatype == DT_TEXT ? FieldText(parameter, FT_FILE_EXTENSION) : u"";

        ui_text_entry3* path = TextEntry(Table::kPathColumn, false);
        Bind(path->Text(), FT_PATH);
        Bind(path->Hint(), FT_PATH);
        ui_text_entry3* label = TextEntry(Table::kLabelColumn, true);
        Bind(label->Text(), FT_SHORT_NAME);
        Bind(label->Hint(), FT_SHORT_NAME);
        // A hosted parameter gets a knob whatever its type or reserved flag. The knob is bound to
        // the normalized value and not to FT_VALUE, so it needs no knowledge of the range.
        if (hosted || (!locked && datatype != DT_TEXT && datatype != DT_BLOB)) {
            auto* knob = Widget(new CMyBmpCtrl3, Table::kKnobColumn, false);
            knob->GetPin(CMyBmpCtrl3::PN_FILENAME)->SetValueText(CString(kKnobImage));
            Bind(*knob->GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION), FT_NORMALIZED);
        }
        if (!locked) ValueCell(datatype, enumeration, compact);
        if ((datatype == DT_FLOAT || datatype == DT_INT) && !enumeration) {
            RangeCell(datatype, Table::kLoColumn, Table::kLoConverterColumn, FT_RANGE_MINIMUM);
            RangeCell(datatype, Table::kHiColumn, Table::kHiConverterColumn, FT_RANGE_MAXIMUM);
        }
        // The button can use the Lo column because text has no range cells. It is bound to the
        // same FT_VALUE as the text entry, so both stand for one file name; the extension is
        // copied once and not bound.
        if (datatype == DT_TEXT && !extension.empty()) {
            auto* browse = Widget(new CMyBrowseButton2, Table::kLoColumn, true);
            Bind(browse->FileName(), FT_VALUE);
            browse->FileExtension().SetValueText(CString(extension));
        }
        if (!no_controller) {
            auto* menu = Widget(new ui_menu_popup, Table::kControllerColumn, true);
            menu->Momentary().SetValueText(CString(kOn));
            Bind(menu->ItemList(), FT_MENU_ITEMS);
            Bind(menu->Choice(), FT_MENU_SELECTION);
            // The menu's heading comes from the automation field: the field feeds the converter's
            // id, and the converter's text feeds the heading.
            auto* name = Converter(new ui_conv_automation_text, Table::kAutomationConverterColumn);
            Bind(name->Id(), FT_AUTOMATION);
            menu->Heading().ConnectTo(&name->Text());
        }
        BoolChoice(Table::kIgnorePcColumn, Table::kIgnorePcConverterColumn, FT_IGNORE_PROGRAM_CHANGE);
        BoolChoice(Table::kPrivateColumn, Table::kPrivateConverterColumn, FT_PRIVATE);
    }

private:
    // Chooses the editor for FT_VALUE. Text and enumerations are bound directly, while bool, float
    // and plain int go through a converter. Other types, blobs among them, get no cell.
    void ValueCell(int32_t datatype, bool enumeration, bool compact)
    {
        switch (datatype) {
        case DT_TEXT: {
            // The compact form shows a hosted plug-in's own display text,
            // which is not typed back.
            ui_text_entry3* entry = TextEntry(Table::kValueColumn, !compact);
            Bind(entry->Text(), FT_VALUE);
            break;
        }
        case DT_BOOL: {
            ui_list_entry3* list = ListEntry(Table::kValueColumn);
            list->ItemList().SetValueText(CString(kBoolItems));
            auto* converter = Converter(new ui_conv_bool_int, Table::kValueConverterColumn);
            Bind(converter->Bool(), FT_VALUE);
            list->Choice().ConnectTo(&converter->Int());
            break;
        }
        case DT_FLOAT: {
            ui_text_entry3* entry = TextEntry(Table::kValueColumn, true);
            entry->Text().ConnectTo(&FloatText(Table::kValueConverterColumn, FT_VALUE)->Text());
            break;
        }
        case DT_INT:
            if (enumeration) {
                ui_list_entry3* list = ListEntry(Table::kValueColumn);
                Bind(list->Choice(), FT_VALUE);
                Bind(list->ItemList(), FT_ENUM_LIST);
            } else {
                ui_text_entry3* entry = TextEntry(Table::kValueColumn, true);
                entry->Text().ConnectTo(&IntText(Table::kValueConverterColumn, FT_VALUE)->Text());
            }
            break;
        default:
            break;
        }
    }

    // Build calls this only for float and plain int, so a type other than float means int here.
    void RangeCell(int32_t datatype, int column, int converter_column, int32_t field)
    {
        ui_text_entry3* entry = TextEntry(column, true);
        if (datatype == DT_FLOAT)
            entry->Text().ConnectTo(&FloatText(converter_column, field)->Text());
        else
            entry->Text().ConnectTo(&IntText(converter_column, field)->Text());
    }

    // The list has no binding of its own to the field: the converter's bool pin is bound, and the
    // list's choice is connected to its int pin.
    void BoolChoice(int column, int converter_column, int32_t field)
    {
        ui_list_entry3* list = ListEntry(column);
        list->ItemList().SetValueText(CString(kBoolItems));
        auto* converter = Converter(new ui_conv_bool_int, converter_column);
        Bind(converter->Bool(), field);
        list->Choice().ConnectTo(&converter->Int());
    }

    ui_conv_float_text* FloatText(int column, int32_t field)
    {
        auto* converter = Converter(new ui_conv_float_text, column);
        converter->DecimalPlaces().SetValueText(CString(kDecimalPlaces));
        Bind(converter->Float(), field);
        return converter;
    }

    ui_conv_int_text* IntText(int column, int32_t field)
    {
        auto* converter = Converter(new ui_conv_int_text, column);
        Bind(converter->Int(), field);
        return converter;
    }

    ui_text_entry3* TextEntry(int column, bool writeable)
    {
        auto* entry = Widget(new ui_text_entry3, column, true);
        // Written always: a sub-control is writeable unless told otherwise.
        entry->Writeable().SetValueText(CString(writeable ? kOn : kOff));
        return entry;
    }

    ui_list_entry3* ListEntry(int column)
    {
        auto* list = Widget(new ui_list_entry3, column, true);
        list->Writeable().SetValueText(CString(kOn));
        return list;
    }

    // An owned cell that takes the next place in tab order; filling cells
    // take their column's width (none in a column without width).
    template <class T>
    T* Widget(T* cell, int column, bool fill)
    {
        cell->SetFlag(VOF_OWNED, true);
        if (fill) cell->SetFlag(VOF_FILL_X, true);
        cell->SetTabOrder(tab_++);
        table_.AddItem(cell, row_, column);
        return cell;
    }

    template <class T>
    T* Converter(T* converter, int column)
    {
        // Converters take no tab place, so the focus order counts only cells made by Widget.
        converter->SetFlag(VOF_OWNED, true);
        table_.AddItem(converter, row_, column);
        return converter;
    }

    void Bind(IGuiPin& pin, int32_t field) { automator_.BindParameterField(handle_, field, &pin, false); }

    Table& table_;
    GuiPatchAutomator& automator_;
    int32_t handle_;
    int row_;
    // A reference to the counter in AddRows, so the numbering runs on from row to row. A float
    // parameter that is neither reserved nor private uses nine places: the first row takes 0 to 8,
    // from path to Private, and the next starts at 9.
    int& tab_;
};

}  // namespace

ControlClient_automation2::ControlClient_automation2(GuiPatchAutomator* automator, int32_t module_handle, bool compact)
    : automator_(automator)
{
    SetFlag(VOF_OWNED | VOF_FILL_X, true);
    SetRowLines(true);
    for (int column = 0; column < kColumnCount; ++column) SetColumnWidth(column, ColumnWidth(column, compact));
    AddHeadings(compact);
    AddRows(module_handle, compact);
}

ControlClient_automation2::~ControlClient_automation2()
{
    // The base class part, which holds the cells, is destroyed only after this body, so the
    // automator lets go of pins that still exist.
    automator_.reset();
}

int ControlClient_automation2::ColumnWidth(int column, bool compact)
{
    if (column < 0 || column >= kColumnCount) return 0;
    return compact ? kColumns[column].compact : kColumns[column].full;
}

const char16_t* ControlClient_automation2::ColumnTitle(int column)
{
    return column >= 0 && column < kColumnCount ? kColumns[column].title : nullptr;
}

void ControlClient_automation2::Draw(CDC& dc)
{
    // The fill has to come first, or it would cover the cells that the base class draws.
    dc.FillSolidRect(GetClientRect(), kBackground);
    CTableGroup::Draw(dc);
}

void ControlClient_automation2::AddHeadings(bool compact)
{
    for (int column = 0; column < kColumnCount; ++column) {
        // Skips the visible kinds of column that this form hides, which in the compact form are
        // Path, Lo, Hi, Ignore PC and Private. The full form gets 16 headings and the compact one
        // 11.
        if (ColumnWidth(column, compact) == 0 && column < kValueConverterColumn) continue;
        // Each heading keeps to its column (the helpers' have no width).
        auto* heading = new ui_text_entry3;
        heading->SetFlag(VOF_OWNED | VOF_FILL_X, true);
        const char16_t* title = ColumnTitle(column);
        heading->Text().SetValueText(CString(title ? title : u""));
        heading->Style().SetValueText(CString(kHeadingStyle));
        AddItem(heading, 0, column);
    }
}

void ControlClient_automation2::AddRows(int32_t module_handle, bool compact)
{
    IGuiHost* host = automator_ ? automator_->Host() : nullptr;
    IGuiHostParameterIterator* iterator = nullptr;
    // Without an automator, a host or an iterator the table keeps its headings and has no rows.
    if (!host || host->CreateParameterIterator(module_handle, iterator) != 0 || !iterator) return;
    // Rows in the order of their paths, whatever order the host lists them.
    std::multimap<std::u16string, IGuiHostParameter*> by_path;
    // Starts true so that an IsDone that fails, or that never sets the flag, ends the loop.
    bool done = true;
    for (iterator->First(); iterator->IsDone(done) == 0 && !done; iterator->Next()) {
        IGuiHostParameter* parameter = nullptr;
        // Parameters with equal or empty paths each keep an entry, in the host's order. Paths
        // compare by code unit, so "Osc10" comes before "Osc2".
        if (iterator->Current(parameter) == 0 && parameter) by_path.emplace(FieldText(*parameter, FT_PATH), parameter);
    }
    // The pointers in by_path are used after this, so the parameters must outlive the iterator.
    iterator->Release();
    int row = 1;
    int tab = 0;
    for (const auto& [path, parameter] : by_path) {
        int32_t handle = 0;
        // The row number advances only past this check, so a skipped parameter leaves no blank
        // row.
        if (parameter->GetHandle(handle) != 0) continue;
        RowBuilder(*this, *automator_, handle, row++, tab).Build(*parameter, compact);
    }
}
