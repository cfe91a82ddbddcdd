// The automation table of a parameter host: one row per parameter sorted
// by path, each cell bound to its field (values with three decimals, bools
// as "false"/"true", locked values without value cell or knob), the compact
// form's cells without width, and a real plug-in without an editor showing
// its parameters in its panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ui_conv_float_text.h"
#include "controls/ui_list_entry3.h"
#include "controls/ui_menu_popup.h"
#include "controls/ui_text_entry3.h"
#include "document/Ctl_VST_Plugin.h"
#include "document/VstHostParameter.h"
#include "engine/PinTypes.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyBrowseButton2.h"
#include "gui/CPatchSelDecorator.h"
#include "gui/ControlClient_automation2.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/ScrollDecorator.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/IGuiHostParameter.h"
#include "parameters/ParameterField.h"
#include "parameters/TypedValues.h"
#include "registry/LoadedVstPlugin.h"
#include "registry/ModuleRegistry.h"
#include "testkit/PanelRig.h"

using Table = ControlClient_automation2;
using vn::testkit::PanelWindow;

namespace {

class FakeHost;

// One parameter of the fake host: its fields as raw bytes, writes echoed to
// the host's clients as a patch manager does.
class FakeParameter final : public IGuiHostParameter {
public:
    // The defaults describe a float parameter that is unlocked and automatable. locked is what
    // IsReserved reports, no_controller turns IsAutomatable off and IsPrivate on together, and
    // enumeration affects nothing but the type reported for FT_ENUM_LIST.
    struct Kind {
        int32_t datatype = DT_FLOAT;
        bool locked = false;
        bool no_controller = false;
        bool enumeration = false;
    };

    FakeParameter(FakeHost& host, int32_t handle, Kind kind) : host_(host), handle_(handle), kind_(kind) {}
    // Does nothing, because FakeHost::parameters owns the object through a unique_ptr; deleting it
    // here would free it twice.
    int32_t Release() override { return 0; }
    int32_t IsAutomatable(bool& a) override { return a = !kind_.no_controller, 0; }
    int32_t IsPolyphonic(bool& p) override { return p = false, 0; }
    int32_t IsReserved(bool& r) override { return r = kind_.locked, 0; }
    int32_t IsPrivate(bool& p) override { return p = kind_.no_controller, 0; }
    int32_t GetHandle(int32_t& h) override { return h = handle_, 0; }
    // Value and range limits share the parameter's datatype. For D/Mode (DT_INT, enumeration) the
    // value is DT_INT and the list DT_TEXT, while C/Count (DT_INT, no enumeration) answers DT_INT
    // for the list field too. The remaining fields take the type ParameterFieldDatatype gives.
    int32_t GetFieldType(int32_t field, int32_t& type) override
    {
        if (field == FT_ENUM_LIST)
            type = kind_.enumeration ? DT_TEXT : kind_.datatype;
        else if (field == FT_VALUE || field == FT_RANGE_MINIMUM || field == FT_RANGE_MAXIMUM)
            type = kind_.datatype;
        else
            type = ParameterFieldDatatype(field);
        return 0;
    }
    int32_t SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size) override;
    int32_t GetFieldSize(int32_t field, int32_t, int32_t& size) override
    {
        size = static_cast<int32_t>(fields[field].size());
        return 0;
    }
    int32_t GetFieldRaw(int32_t field, int32_t, void*& data, int32_t& size) override
    {
        const std::vector<uint8_t>& v = fields[field];
        size = static_cast<int32_t>(v.size());
        // The caller gets its own malloc'd copy and has to free it, so a later write cannot change
        // bytes already handed out. A field never set gives null and size 0.
        data = size ? std::malloc(v.size()) : nullptr;
        if (data) std::memcpy(data, v.data(), v.size());
        return 0;
    }

    // Stores the bytes without the echo to clients that SetFieldRaw does, so it suits filling the
    // host before a table is opened on it. T has to be trivially copyable, and its size becomes
    // the field's size.
    template <class T>
    void Put(int32_t field, const T& value)
    {
        std::vector<uint8_t>& v = fields[field];
        v.resize(sizeof value);
        std::memcpy(v.data(), &value, sizeof value);
    }
    // Text is held as UTF-16 code units of two bytes each without a terminator: "wav" takes 6
    // bytes.
    void PutText(int32_t field, std::u16string_view text)
    {
        std::vector<uint8_t>& v = fields[field];
        v.resize(text.size() * 2);
        std::memcpy(v.data(), text.data(), v.size());
    }
    // Gives a value-initialized T when the stored size differs from T's, which includes a field
    // never set. The bytes are not checked against the parameter's datatype.
    template <class T>
    T Get(int32_t field)
    {
        T value{};
        const std::vector<uint8_t>& v = fields[field];
        if (v.size() == sizeof value) std::memcpy(&value, v.data(), sizeof value);
        return value;
    }

    std::map<int32_t, std::vector<uint8_t>> fields;
    int writes = 0;

private:
    FakeHost& host_;
    int32_t handle_;
    Kind kind_;
};

// Walks a list of pointers taken when it was made, so parameters added later do not appear. It
// does not own the parameters, which have to outlive it.
class FakeIterator final : public IGuiHostParameterIterator {
public:
    explicit FakeIterator(std::vector<IGuiHostParameter*> listed) : listed_(std::move(listed)) {}
    int32_t First() override { return at_ = 0, 0; }
    int32_t Next() override { return ++at_, 0; }
    int32_t IsDone(bool& done) override { return done = at_ >= listed_.size(), 0; }
    int32_t Current(IGuiHostParameter*& p) override { return p = listed_.at(at_), 0; }
    // The iterator deletes itself, so it has to come from new, as in CreateParameterIterator, and
    // must not be touched after this call.
    int32_t Release() override
    {
        delete this;
        return 0;
    }

private:
    std::vector<IGuiHostParameter*> listed_;
    size_t at_ = 0;
};

class FakeHost final : public IGuiHost {
public:
    int32_t RegisterClient(IPluginGui* c) override { return clients.push_back(c), 0; }
    int32_t UnregisterClient(IPluginGui* c) override { return std::erase(clients, c), 0; }
    int32_t GetParameter(int32_t handle, IGuiHostParameter*& p) override
    {
        auto it = parameters.find(handle);
        p = it == parameters.end() ? nullptr : it->second.get();
        return 0;
    }
    // In the order they were added, not by path.
    int32_t CreateParameterIterator(int32_t, IGuiHostParameterIterator*& i) override
    {
        std::vector<IGuiHostParameter*> listed;
        for (int32_t handle : order) listed.push_back(parameters[handle].get());
        i = new FakeIterator(std::move(listed));
        return 0;
    }
    FakeParameter& Add(std::u16string_view path, FakeParameter::Kind kind)
    {
        // Handles count up from 100 in the order of the Add calls, and tests look parameters up by
        // them: in Sample, B/Level is added second and gets 101, A/On fourth and gets 103.
        const auto handle = static_cast<int32_t>(order.size()) + 100;
        order.push_back(handle);
        auto& p = *(parameters[handle] = std::make_unique<FakeParameter>(*this, handle, kind));
        p.PutText(FT_PATH, path);
        // The short name is what follows the last slash, "Level" for "B/Level". Without a slash
        // rfind returns npos, npos + 1 wraps to 0 and the whole path is used.
        p.PutText(FT_SHORT_NAME, path.substr(path.rfind(u'/') + 1));
        return p;
    }
    std::vector<IPluginGui*> clients;
    std::map<int32_t, std::unique_ptr<FakeParameter>> parameters;
    std::vector<int32_t> order;
};

int32_t FakeParameter::SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size)
{
    ++writes;
    // Stored before the clients are told, so a client that reads the field back during the
    // callback sees the new value.
    fields[field].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // Loops over a copy, because a client that registers or unregisters during its callback would
    // invalidate iterators into host_.clients. The client that caused the write is told as well.
    for (IPluginGui* c : std::vector<IPluginGui*>(host_.clients))
        c->OnParameterFieldChanged(handle_, field, voice, data, size);
    return 0;
}

std::u16string PinText(IGuiPin& pin)
{
    void* bytes = nullptr;
    int32_t length = 0;
    pin.GetValueRaw(bytes, length, 0);
    std::u16string text;
    if (bytes) FromRawValue(bytes, length, text);
    std::free(bytes);
    return text;
}

CString TextOf(CVisualOb* cell)
{
    // A null cell fails the cast too, so a missing cell or one of another class gives the marker
    // text, and the comparison fails with a readable message instead of a crash.
    auto* entry = dynamic_cast<ui_text_entry3*>(cell);
    return entry ? entry->Text().GetValue() : CString(u"(not a text entry)");
}

// A host with one parameter of each kind, listed out of path order.
struct Sample {
    // The order of the Add calls fixes the handles, from 100 for G/NoController to 106 for
    // C/Count, and the leading letters fix the rows, from A/On in row 1 to G/NoController in row
    // 7. The tests use both numbers, so a new parameter is best added last and sorted last.
    Sample()
    {
        FakeParameter& g = host.Add(u"G/NoController", {.no_controller = true});
        g.Put(FT_VALUE, 2.0f);
        FakeParameter& level = host.Add(u"B/Level", {});
        level.Put(FT_VALUE, 0.123456f);
        level.Put(FT_RANGE_MINIMUM, -1.0f);
        level.Put(FT_RANGE_MAXIMUM, 10.0f);
        FakeParameter& file = host.Add(u"E/Sample", {.datatype = DT_TEXT});
        file.PutText(FT_VALUE, u"drum.wav");
        file.PutText(FT_FILE_EXTENSION, u"wav");
        FakeParameter& on = host.Add(u"A/On", {.datatype = DT_BOOL});
        on.Put(FT_VALUE, true);
        FakeParameter& locked = host.Add(u"F/Locked", {.locked = true});
        locked.Put(FT_VALUE, 3.0f);
        FakeParameter& mode = host.Add(u"D/Mode", {.datatype = DT_INT, .enumeration = true});
        mode.Put(FT_VALUE, int32_t{2});
        mode.PutText(FT_ENUM_LIST, u"Low,Mid,High");
        FakeParameter& count = host.Add(u"C/Count", {.datatype = DT_INT});
        count.Put(FT_VALUE, int32_t{7});
    }
    FakeHost host;
};

constexpr bool kFull = false, kCompact = true;

// The table in a window, laid out and open.
struct Shown {
    Shown(IGuiHost& host, bool compact) : window(900, 400)
    {
        table = new Table(new GuiPatchAutomator(&host), 0, compact);
        window.AddOwnedChild(table);
        const CSize size = table->Measure(900, 400);
        table->SetRect(CRect(CPoint(0, 0), size));
        table->Open();
    }
    PanelWindow window;
    Table* table;
};

}  // namespace

TEST(AutomationTable, RowsFollowThePathsWithTheCellsOfEachKind)
{
    Sample s;
    // Declared after the sample, so the window and its table are destroyed before the host they
    // refer to; the other tests on a Sample keep this order.
    Shown shown(s.host, kFull);
    Table& t = *shown.table;
    enum Value { kNone, kText, kList };
    struct Row {
        const char16_t* path;
        Value value;
        const char16_t* shows;  // the value's text; list entries: their item list
        bool knob, range, browse, controller;
    };
    const Row rows[] = {
        {u"A/On", kList, u"false,true", true, false, false, true},
        {u"B/Level", kText, u"0.123", true, true, false, true},
        {u"C/Count", kText, u"7", true, true, false, true},
        {u"D/Mode", kList, u"Low,Mid,High", true, false, false, true},
        {u"E/Sample", kText, u"drum.wav", false, false, true, true},
        {u"F/Locked", kNone, nullptr, false, true, false, true},
        {u"G/NoController", kText, u"2.000", true, true, false, false},
    };
    // Row 0 holds the headings, so the parameters start at row 1 and rows[r - 1] describes row r.
    ASSERT_EQ(t.RowCount(), 1 + static_cast<int>(std::size(rows)));
    for (int r = 1; r <= static_cast<int>(std::size(rows)); ++r) {
        const Row& row = rows[r - 1];
        SCOPED_TRACE(CString(row.path).ToUtf8());
        EXPECT_EQ(TextOf(t.GetCell(r, Table::kPathColumn)), CString(row.path));
        EXPECT_EQ(TextOf(t.GetCell(r, Table::kLabelColumn)), CString(std::u16string_view(row.path).substr(2)));
        CVisualOb* value = t.GetCell(r, Table::kValueColumn);
        switch (row.value) {
        case kNone:
            EXPECT_EQ(value, nullptr);
            break;
        case kText:
            EXPECT_EQ(TextOf(value), CString(row.shows));
            break;
        case kList: {
            auto* list = dynamic_cast<ui_list_entry3*>(value);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->ItemList().GetValue(), CString(row.shows));
            break;
        }
        }
        EXPECT_EQ(dynamic_cast<CMyBmpCtrl3*>(t.GetCell(r, Table::kKnobColumn)) != nullptr, row.knob);
        // The range is judged by the Hi cell alone, because the Lo column serves two purposes: it
        // holds the low limit of a number, but the browse button of a file.
        EXPECT_EQ(dynamic_cast<ui_text_entry3*>(t.GetCell(r, Table::kHiColumn)) != nullptr, row.range);
        EXPECT_EQ(dynamic_cast<CMyBrowseButton2*>(t.GetCell(r, Table::kLoColumn)) != nullptr, row.browse);
        EXPECT_EQ(dynamic_cast<ui_menu_popup*>(t.GetCell(r, Table::kControllerColumn)) != nullptr, row.controller);
        EXPECT_NE(dynamic_cast<ui_list_entry3*>(t.GetCell(r, Table::kIgnorePcColumn)), nullptr);
        EXPECT_NE(dynamic_cast<ui_list_entry3*>(t.GetCell(r, Table::kPrivateColumn)), nullptr);
    }
    // The path is shown, not edited.
    EXPECT_FALSE(dynamic_cast<ui_text_entry3*>(t.GetCell(2, Table::kPathColumn))->IsWriteable());
    // A bool shows its choice; the locked value keeps its range editors.
    EXPECT_EQ(dynamic_cast<ui_list_entry3*>(t.GetCell(1, Table::kValueColumn))->Choice().GetValue(), 1);
    // F/Locked has no FT_RANGE_MINIMUM stored, and the empty field is shown as zero.
    EXPECT_EQ(TextOf(t.GetCell(6, Table::kLoColumn)), CString(u"0.000"));
    EXPECT_EQ(TextOf(t.GetCell(2, Table::kLoColumn)), CString(u"-1.000"));
    EXPECT_EQ(TextOf(t.GetCell(2, Table::kHiColumn)), CString(u"10.000"));
}

TEST(AutomationTable, TypedValuesReachTheParameterUnlessTheyShowTheSameNumber)
{
    Sample s;
    Shown shown(s.host, kFull);
    FakeParameter& level = *s.host.parameters[101];
    auto* entry = dynamic_cast<ui_text_entry3*>(shown.table->GetCell(2, Table::kValueColumn));
    ASSERT_NE(entry, nullptr);
    // The cases run in sequence on one parameter. It shows 0.123, so typing 0.123 or 0.1230 leaves
    // 0.123456 in place; 0.5 is another number and is written; 0.500 then equals what is shown.
    struct Typed {
        const char16_t* text;
        float value;
    };
    // The same rounded number leaves the exact value alone.
    for (const Typed& typed :
         {Typed{u"0.123", 0.123456f}, Typed{u"0.1230", 0.123456f}, Typed{u"0.5", 0.5f}, Typed{u"0.500", 0.5f}}) {
        SCOPED_TRACE(CString(typed.text).ToUtf8());
        entry->Text().SetValueText(CString(typed.text));
        EXPECT_EQ(level.Get<float>(FT_VALUE), typed.value);
    }
    EXPECT_EQ(entry->Text().GetValue(), CString(u"0.500"));

    // A bool chosen in its list, and a controller named in its menu heading.
    FakeParameter& on = *s.host.parameters[103];
    // Row 1 is A/On, which starts as true, so choosing item 0 of "false,true" has to write a
    // change.
    auto* list = dynamic_cast<ui_list_entry3*>(shown.table->GetCell(1, Table::kValueColumn));
    ASSERT_NE(list, nullptr);
    list->Choice().SetValueText(CString(u"0"));
    EXPECT_FALSE(on.Get<bool>(FT_VALUE));
}

TEST(AutomationTable, TheCompactFormKeepsItsHiddenCellsWithoutWidth)
{
    Sample s;
    Shown shown(s.host, kCompact);
    Table& t = *shown.table;
    for (int column = 0; column < Table::kColumnCount; ++column)
        EXPECT_EQ(t.ColumnWidths().at(static_cast<size_t>(column)), Table::ColumnWidth(column, kCompact)) << column;
    // Headings: the titled columns of the compact form.
    std::vector<std::u16string> titles;
    // The cast passes over columns without a text heading and the empty check over blank ones, so
    // titles keeps the named headings in column order.
    for (int column = 0; column < Table::kColumnCount; ++column)
        if (auto* heading = dynamic_cast<ui_text_entry3*>(t.GetCell(0, column)))
            if (!heading->Text().GetValue().IsEmpty()) titles.push_back(heading->Text().GetValue().str());
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Label", u"Value", u"Controller"}));
    for (int column = Table::kValueConverterColumn; column < Table::kColumnCount; ++column) {
        ASSERT_NE(t.GetCell(0, column), nullptr) << column;
        EXPECT_EQ(t.GetCell(0, column)->GetRect().Width(), 0) << column;
    }
    // Row 2 ("B/Level") has every cell; the hidden ones exist, without width.
    for (int column :
         {Table::kPathColumn, Table::kLoColumn, Table::kHiColumn, Table::kIgnorePcColumn, Table::kPrivateColumn}) {
        CVisualOb* cell = t.GetCell(2, column);
        ASSERT_NE(cell, nullptr) << column;
        EXPECT_EQ(cell->GetRect().Width(), 0) << column;
    }
    EXPECT_EQ(t.GetCell(2, Table::kValueColumn)->GetRect().Width(), Table::ColumnWidth(Table::kValueColumn, kCompact));
    // White under the cells, a grey line after each row (at half the row
    // gap), seen in the empty column before the labels.
    shown.window.PaintAll();
    // The middle of the empty column: the gap on its left, then half its width.
    const int x = CGroup::kDefaultColumnGap + Table::ColumnWidth(Table::kGapColumn, kCompact) / 2;
    int y_end = 0;
    for (int height : t.RowHeights()) {
        // y_end sums the row heights and gaps so far, and the line lies half a gap above it. With
        // rows of 20 and 30 and a gap of 4, y_end would be 24 and 58 and the lines at 22 and 56.
        y_end += height + CGroup::kDefaultRowGap;
        const int line = y_end - CGroup::kDefaultRowGap / 2;
        EXPECT_EQ(shown.window.PixelAt(x, line), 0xC8C8C8u) << line;
        EXPECT_EQ(shown.window.PixelAt(x, line - 1), 0xFFFFFFu) << line;
    }
    // A text value is shown, not typed, in the compact form.
    EXPECT_FALSE(dynamic_cast<ui_text_entry3*>(t.GetCell(5, Table::kValueColumn))->IsWriteable());
}

TEST(AutomationTable, APluginWithoutAnEditorShowsItsParametersInItsPanel)
{
    std::unique_ptr<Ctl_VST_Plugin> module(
        dynamic_cast<Ctl_VST_Plugin*>(ModuleRegistry::Instance().CreateDocObject(CString(u"VST Plugin"))));
    ASSERT_NE(module, nullptr);
    // The test depends on this plug-in being installed at this path; if it does not load, the next
    // check ends the test before the panel is built.
    module->LoadPlugin(CString(u"/usr/lib/vst/Kars-vst.so"));
    ASSERT_TRUE(module->Plugin().IsLoaded());
    ASSERT_FALSE(module->Plugin().HasEditor());
    const int count = module->Plugin().GetNumParams();
    ASSERT_GT(count, 1);
    PanelWindow window(600, 400);
    module->CreatePanelView(&window);
    Table* table = nullptr;
    // The table is nested: the window's child is a decorator, its content a scroller, and the
    // scroller's content the table. A cast that fails on the way skips that child, and table stays
    // null if none fits.
    auto children = window.NewChildIterator();
    for (children->First(); !children->IsDone(); children->Next())
        if (auto* decorator = dynamic_cast<PatchAutomationDecorator_ui*>(children->Current()))
            if (auto* scroll = dynamic_cast<ScrollDecorator*>(decorator->GetContent()))
                table = dynamic_cast<Table*>(scroll->GetContent());
    ASSERT_NE(table, nullptr);
    // The plug-in's parameters and the module's five program parameters.
    ASSERT_EQ(table->RowCount(), 1 + count + (VstHostParameter::kEnd - VstHostParameter::kProgram));
    // Rows are told apart by label: one whose label is in names counts as the plug-in's, the
    // others as the module's own program parameters. This needs the two groups to have no label in
    // common.
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) names.push_back(module->Plugin().GetParameterName(i).str());
    std::vector<std::u16string> paths;
    int hosted = 0;
    for (int r = 1; r < table->RowCount(); ++r) {
        paths.push_back(TextOf(table->GetCell(r, Table::kPathColumn)).str());
        const std::u16string label = TextOf(table->GetCell(r, Table::kLabelColumn)).str();
        if (std::find(names.begin(), names.end(), label) == names.end()) continue;
        ++hosted;
        // Each of the plug-in's parameters: a knob, its display text and a
        // controller.
        SCOPED_TRACE(CString(label).ToUtf8());
        EXPECT_NE(dynamic_cast<CMyBmpCtrl3*>(table->GetCell(r, Table::kKnobColumn)), nullptr);
        // The label's position in names is the parameter's index. find returns the first match, so
        // two parameters of one name would both be compared with the first one's display text.
        EXPECT_EQ(TextOf(table->GetCell(r, Table::kValueColumn)),
                  module->Plugin().GetParameterDisplay(
                      static_cast<int32_t>(std::find(names.begin(), names.end(), label) - names.begin())));
        EXPECT_NE(dynamic_cast<ui_menu_popup*>(table->GetCell(r, Table::kControllerColumn)), nullptr);
    }
    // Rows with an unmatched label are skipped silently above, so this count is what shows that
    // none of the plug-in's parameters was lost.
    EXPECT_EQ(hosted, count);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));

    // The program selector among the table's helpers hears the module's
    // program parameters.
    CPatchSelDecorator* selector = nullptr;
    auto cells = table->NewChildIterator();
    for (cells->First(); !cells->IsDone(); cells->Next())
        if (auto* found = dynamic_cast<CPatchSelDecorator*>(cells->Current())) selector = found;
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(PinText(*selector->GetPin(CPatchSelDecorator::PN_PATCH_COMMAND_LIST)),
              std::u16string(VstHostParameter::kPatchCommandList));
    EXPECT_EQ(PinText(*selector->GetPin(CPatchSelDecorator::PN_PROGRAM_NAMES_LIST_IN)),
              module->GetProgramNameList().str());
}
