/*
 * Runs a SoundFont player's panel from one text value, the file name followed by the channel
 * settings. A changed value goes through NotifyValueChanged to Load and then ApplySettings, which
 * fill the bank and the channel records. Choices from the menus and from the "Bank" and "Patch"
 * pins meet in OnMenuCommand; they change a record, publish it to the pins and write the value
 * text anew. Since that raises the same notification again, loaded_file_ and settings_cache_ stop
 * text already in force from being applied twice. The records are atomics because the processing
 * module's side reads them too.
 */
#include "controls/SoundFontPanels.h"

#include <algorithm>

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "document/DocumentCodes.h"
#include "document/NumberConversion.h"
#include "document/OwnerDrawnPanels.h"
#include "engine/ug_base.h"
#include "gui/CVisualOb.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/SkinFontSelector.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/SystemColors.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/win/MessageBox.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/Menus.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(Ctl_Soundfont_base, Ctl_SelfDrawing, 1)
IMPLEMENT_SERIAL(Cosc_sf, Ctl_Soundfont_base, 1)
IMPLEMENT_SERIAL(Ctl_SamplePlay2, Ctl_Soundfont_base, 1)

namespace {

namespace gdi = vn::gdi;

constexpr const char16_t* kBankPin = u"Bank";
constexpr const char16_t* kPatchPin = u"Patch";
constexpr const char16_t* kFileNamePin = u"File Name";
constexpr const char16_t* kBankExtension = u"sf2";
constexpr int kBankNotificationCode = 9;     // a bank was loaded or unloaded
constexpr int kChannelNotificationCode = 1;  // channel banks or presets changed

// One channel's field: bank at 0, preset at 4, on flag at 8.
constexpr size_t kBankWidth = 3;
constexpr size_t kPresetAt = 4;
constexpr size_t kFlagAt = 8;

constexpr gdi::COLORREF kOffColour = gdi::RGB(220, 80, 50);
constexpr gdi::COLORREF kStatusColour = gdi::RGB(240, 0, 0);
constexpr int kLineHeight = 12;
constexpr int kOnOffX = 40;
constexpr int kStatusX = 50;

// The face's hot areas, both corners inside.
struct Area {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Area kLoadArea{0, 44, 33, 55};
constexpr Area kOnOffArea{40, 0, 62, 12};
constexpr int kArrowLeft = 91;
constexpr int kArrowRight = 101;
constexpr int kArrowCentre = 96;
// The arrows' top lines, channel, bank and preset menu.
constexpr int kArrowTops[] = {3, 15, 27};

// A number of a field's characters: spaces, an optional minus, digits and
// nothing else; nullopt for anything else.
std::optional<int> FieldNumber(std::u16string_view digits)
{
    while (!digits.empty() && digits.front() == u' ') digits.remove_prefix(1);
    bool negative = false;
    if (!digits.empty() && digits.front() == u'-') {
        negative = true;
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    // ParseSettings passes at most three characters, so the value stays below 1000 and cannot
    // overflow.
    int value = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// What the enumeration lists must not hold inside a name.
CString ListSafe(CString name)
{
    std::u16string text = name.str();
    std::replace_if(
        text.begin(), text.end(), [](char16_t c) { return c == u',' || c == u'='; }, u' ');
    return CString(text.c_str());
}

CString Number(int n)
{
    CString text;
    text.Format(u"%d", n);
    return text;
}

}  // namespace

Ctl_Soundfont_base::Ctl_Soundfont_base() : Ctl_Soundfont_base(Kind::kOscillator) {}

// The value is text rather than a number, since it carries a file name and the settings of all
// channels.
Ctl_Soundfont_base::Ctl_Soundfont_base(Kind kind) : kind_(kind)
{
    datatype_ = DT_TEXT;
}

Ctl_Soundfont_base::Ctl_Soundfont_base(Module_Info* type) : Ctl_Soundfont_base(type, Kind::kOscillator) {}

Ctl_Soundfont_base::Ctl_Soundfont_base(Module_Info* type, Kind kind) : Ctl_SelfDrawing(type), kind_(kind)
{
    datatype_ = DT_TEXT;
}

Ctl_Soundfont_base::~Ctl_Soundfont_base() = default;

// ---------------------------------------------------------------- value text

IPlug* Ctl_Soundfont_base::Pin(const char16_t* name) const
{
    return FindPlugByName(CString(name));
}

// Null when the pin is absent or its variable does not hold text. GetValueText then yields an
// empty text, which the rest of the class takes as no file.
GuiTextVariable* Ctl_Soundfont_base::Value() const
{
    IPlug* pin = Pin(kFileNamePin);
    return pin ? dynamic_cast<GuiTextVariable*>(pin->GetGuiVariable()) : nullptr;
}

CString Ctl_Soundfont_base::GetValueText(int)
{
    const GuiTextVariable* variable = Value();
    return variable ? variable->GetValue() : CString();
}

// The notification is raised here explicitly after the write, and it is what loads the file and
// applies the settings in the new text.
void Ctl_Soundfont_base::SetValueText(int, const CString& text)
{
    if (GuiTextVariable* variable = Value()) variable->SetValueNoHook(text);
    NotifyValueChanged(true);
}

Ctl_Soundfont_base::Parts Ctl_Soundfont_base::Split(const CString& value)
{
    const int comma = value.Find(u',');
    // The settings part keeps its leading comma, so it is either empty or starts with one;
    // ParseSettings and the cache in Load both count on that. Without a comma the whole text is
    // the file name.
    if (comma <= 0) return {value, CString()};
    return {value.Left(comma), value.Mid(comma)};
}

void Ctl_Soundfont_base::NotifyValueChanged(bool from_setter)
{
    Ctl_SelfDrawing::NotifyValueChanged(from_setter);
    const Parts parts = Split(GetValueText(-1));
    // An empty name loads nothing but does not drop the current bank either; Unload does that
    // itself.
    if (parts.file.IsEmpty()) return;
    // The file comes first, because Load drops the old bank and invalidates the settings cache,
    // and ApplySettings needs a bank to work on.
    Load(parts.file);
    ApplySettings(parts.settings);
}

void Ctl_Soundfont_base::OnFeatureEdited(generic_feature* feature)
{
    if (IsNameFeature(feature))
        Ctl_SelfDrawing::OnFeatureEdited(feature);
    else
        NotifyValueChanged(false);
}

void Ctl_Soundfont_base::Attach(bool loaded)
{
    // While this is set, ApplySettings and CopyChannelTable fill the records but publish nothing
    // to the pins, so attaching does not rewrite the value text.
    loading_ = true;
    Ctl_SelfDrawing::Attach(loaded);
    if (loaded) NotifyValueChanged(false);
    loading_ = false;
}

std::optional<Ctl_Soundfont_base::ChannelSettings> Ctl_Soundfont_base::ParseSettings(std::u16string_view settings)
{
    // Text this short counts as no settings at all. ApplySettings then uses the defaults and sets
    // up the drum channel, which it does not do for longer text that fails part way.
    if (settings.size() <= static_cast<size_t>(kShortSettings)) return std::nullopt;
    ChannelSettings out{};
    size_t at = 1;  // after the leading comma
    // A field without a flag takes the flag of the channel before it, and the first channel counts
    // as on. After "  0   5 0" a field "  0   7" is therefore off as well.
    bool previous_on = true;
    for (ChannelSetting& channel : out) {
        // A malformed or absent field ends the reading, and the channels from there on keep their
        // default values. The closing comma written by FormatSettings can end it here too, with
        // nothing left behind it.
        if (at >= settings.size()) break;
        const size_t comma = settings.find(u',', at);
        const std::u16string_view field =
            settings.substr(at, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - at);
        // Bank, space and preset take 4 + 3 = 7 characters; the preset has the same width as the
        // bank.
        if (field.size() < kPresetAt + kBankWidth) break;
        const std::optional<int> bank = FieldNumber(field.substr(0, kBankWidth));
        const std::optional<int> preset = FieldNumber(field.substr(kPresetAt, kBankWidth));
        // The records hold a byte each: a bank of 0 to 255, a preset of -128 to 127.
        if (!bank || !preset || *bank < 0 || *bank > 255 || *preset < -128 || *preset > 127) break;
        bool on = previous_on;
        if (field.size() > kFlagAt) {
            const char16_t flag = field[kFlagAt];
            if (flag < u'0' || flag > u'9') break;
            on = flag != u'0';
        }
        channel = {*bank, *preset, on};
        previous_on = on;
        if (comma == std::u16string_view::npos) break;
        at = comma + 1;
    }
    return out;
}

CString Ctl_Soundfont_base::FormatSettings(const ChannelSettings& settings)
{
    CString text;
    // The widths have to match the offsets ParseSettings reads: bank 0, preset 12, on becomes ",
    // 0  12 1", with the bank at 0, the preset at 4 and the flag at 8 after the comma.
    for (const ChannelSetting& c : settings) text.AppendFormat(u",%3d %3d %1d", c.bank, c.preset, c.on ? 1 : 0);
    text += u",";
    return text;
}

Ctl_Soundfont_base::ChannelSetting Ctl_Soundfont_base::Setting(int channel) const
{
    // The three fields are loaded one by one, so a change made meanwhile on another thread can
    // show in one of them and not yet in the next.
    const ChannelRecord& r = Record(channel);
    return {r.bank.load(std::memory_order_relaxed), r.preset.load(std::memory_order_relaxed),
            r.on.load(std::memory_order_relaxed) != 0};
}

SoundFontPanel::ChannelChoice Ctl_Soundfont_base::GetChannelChoice(int channel) const
{
    const ChannelSetting s = Setting(channel);
    return {s.preset, s.bank, s.on};
}

// ---------------------------------------------------------------- bank and channels

void Ctl_Soundfont_base::Load(const CString& file_name)
{
    // A failed load leaves loaded_file_ empty, so the same name is tried again at the next
    // notification, while a file already loaded is not read twice.
    if (file_name == loaded_file_) return;
    loaded_file_.Empty();
    // No settings text can equal this, being empty or starting with a comma, so ApplySettings will
    // run for the new bank even if the settings are unchanged.
    settings_cache_ = u"x";
    bank_.reset();
    // The file is read into a bank of its own, and bank_ takes it only after success; a half-read
    // bank never becomes visible to the other methods.
    auto bank = std::make_shared<SoundFontBank>();
    bool loaded = false;
    try {
        CVarnolaDocBase* document = GetDocument();
        DocumentApp* app = document ? document->GetApp() : nullptr;
        std::unique_ptr<CFile> file = app ? app->OpenReadFile(file_name, CString(kBankExtension)) : nullptr;
        // No document, no application, a file that does not open and a bad load status all end in
        // the same message below.
        loaded = file && bank->Load(*file) == SoundFontBank::LoadStatus::OK;
    } catch (...) {
        loaded = false;  // a file that fails to read is reported below
    }
    if (loaded) {
        bank_ = std::move(bank);
        loaded_file_ = file_name;
        // Sent after bank_ holds the new bank, so that whoever reacts to it finds the bank in
        // place.
        NotifyDspClones(kBankNotificationCode, 0);
    } else {
        const CString text = GetLabel() + u": Can't load file: " + file_name;
        vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_ICONINFORMATION);
    }
    Repaint();
}

void Ctl_Soundfont_base::ApplySettings(const CString& settings)
{
    // Returning without a bank leaves the cache alone, so the same settings are still applied once
    // a bank is there.
    if (settings == settings_cache_ || !bank_) return;
    settings_cache_ = settings;
    const std::optional<ChannelSettings> parsed = ParseSettings(settings.view());
    // Without usable settings the channels take their default values, and the drum channel gets
    // its own bank further down.
    const ChannelSettings values = parsed.value_or(ChannelSettings{});
    for (int c = 0; c < kChannels; ++c) {
        ChannelRecord& r = Record(c);
        r.bank.store(static_cast<uint8_t>(values[c].bank), std::memory_order_relaxed);
        r.preset.store(static_cast<int8_t>(values[c].preset), std::memory_order_relaxed);
        r.on.store(values[c].on ? 1 : 0, std::memory_order_relaxed);
    }
    // The records are filled for all channels, but a single-channel panel writes only channel 0 of
    // the bank's table.
    const int channels = IsMultiChannel() ? kChannels : 1;
    for (int c = 0; c < channels; ++c) {
        bank_->SetChannelBank(c, values[c].bank);
        bank_->SetChannelPreset(c, values[c].preset);
        bank_->Channel(c).enabled.store(values[c].on ? 1 : 0, std::memory_order_relaxed);
    }
    if (!parsed) {
        bank_->SetChannelBank(SoundFontBank::kDrumChannel, SoundFontBank::kDrumBank);
        // The drum bank was set in the bank's table only; copying the table back brings the
        // records into line with it.
        CopyChannelTable();
    }
    if (loading_) return;
    PublishBank();
    PublishPreset();
}

void Ctl_Soundfont_base::CopyChannelTable()
{
    if (!bank_) return;
    const int selected = SelectedChannel();
    const SoundFontBank::ChannelEntry& entry = bank_->Channel(selected);
    // Read before the loop overwrites the records, as otherwise no difference would be left to
    // publish.
    const ChannelSetting before = Setting(selected);
    const bool bank_differs = before.bank != entry.bank.load(std::memory_order_relaxed);
    const bool preset_differs = before.preset != entry.program.load(std::memory_order_relaxed);
    for (int c = 0; c < kChannels; ++c) {
        const SoundFontBank::ChannelEntry& e = bank_->Channel(c);
        ChannelRecord& r = Record(c);
        r.preset.store(static_cast<int8_t>(e.program.load(std::memory_order_relaxed)), std::memory_order_relaxed);
        r.bank.store(e.bank.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    if (loading_) return;
    // Only a change on the selected channel reaches the pins. Refresh comes through here each time
    // a module runs, and publishing regardless would rewrite the value text each time as well.
    if (bank_differs) PublishBank();
    if (preset_differs) PublishPreset();
}

void Ctl_Soundfont_base::SetPinSetting(IPlug& pin, int value)
{
    // The pin whose new setting is being applied keeps it: setting it again
    // from inside its own change would replace the pin's setting holder
    // while that is still at work.
    if (&pin == applying_pin_) return;
    // While this is set, PassPlugValueToDsp knows the pin change as the panel's own and does not
    // treat it as a new choice.
    publishing_ = true;
    pin.SetDefault(Number(value));
    publishing_ = false;
}

void Ctl_Soundfont_base::PublishBank()
{
    if (IPlug* pin = Pin(kBankPin)) {
        SetPinSetting(*pin, Setting(SelectedChannel()).bank);
        pin->NotifyUpstream(pin, PLUG_EVENT_SETTING_CHANGED);
    }
    // The presets on offer depend on the bank, so the "Patch" pin's list is announced as changed
    // along with the bank.
    if (IPlug* pin = Pin(kPatchPin)) pin->NotifyUpstream(pin, PLUG_EVENT_ENUM_LIST_CHANGED);
    RewriteValueText();
}

void Ctl_Soundfont_base::PublishPreset()
{
    if (IPlug* pin = Pin(kPatchPin)) {
        SetPinSetting(*pin, Setting(SelectedChannel()).preset);
        pin->NotifyUpstream(pin, PLUG_EVENT_SETTING_CHANGED);
    }
    RewriteValueText();
}

void Ctl_Soundfont_base::RewriteValueText()
{
    const Parts parts = Split(GetValueText(-1));
    // With no file there is nothing to attach settings to; this also keeps the publishing in
    // Unload from writing settings into the emptied value.
    if (parts.file.IsEmpty()) return;
    ChannelSettings settings{};
    for (int c = 0; c < kChannels; ++c) settings[c] = Setting(c);
    // The cache is set before the text, so the notification that SetValueText raises ends at the
    // comparison in ApplySettings instead of applying and publishing the same settings again.
    settings_cache_ = FormatSettings(settings);
    SetValueText(-1, parts.file + settings_cache_);
}

void Ctl_Soundfont_base::Refresh()
{
    Repaint();
    ug_base* dsp = GetDspModule();
    // Without a running module, choices write the bank's table themselves, so there is nothing to
    // fetch from it.
    if (!dsp) return;
    if (const auto* user = dynamic_cast<const ug_soundfont_user*>(dsp)) status_ = user->RomWarning();
    CopyChannelTable();
}

// ---------------------------------------------------------------- choices

void Ctl_Soundfont_base::ChooseChannel(int n)
{
    if (n < 0 || n >= kChannels || !IsMultiChannel()) return;
    selected_channel_.store(n, std::memory_order_relaxed);
}

void Ctl_Soundfont_base::ChoosePreset(int n)
{
    if (!bank_ || n < 0 || n > kHighestPreset) return;
    const int channel = SelectedChannel();
    // Choosing the preset already in force publishes nothing and leaves the value text as it is.
    if (n == Setting(channel).preset) return;
    Record(channel).preset.store(static_cast<int8_t>(n), std::memory_order_relaxed);
    // With a running module the bank's table is left to it: the record holds the choice, and
    // OnMenuCommand sends the notification that announces it.
    if (!GetDspModule()) bank_->SetChannelPreset(channel, n);
    PublishPreset();
}

void Ctl_Soundfont_base::ChooseBank(int n)
{
    if (!bank_ || n < 0 || n > kHighestBank) return;
    const int channel = SelectedChannel();
    if (n != Setting(channel).bank) {
        Record(channel).bank.store(static_cast<uint8_t>(n), std::memory_order_relaxed);
        if (!GetDspModule()) bank_->SetChannelBank(channel, n);
        PublishBank();
    }
    // The preset stays if the new bank has it. Otherwise the lowest preset that passes the check
    // is chosen: with only 3 and 7 present, preset 5 gives way to 3. If none passes, the old
    // number stays and OnPaint shows why it cannot play.
    if (bank_->CheckPreset(n, Setting(channel).preset) == 0) return;
    for (int p = 0; p <= kHighestPreset; ++p) {
        if (bank_->CheckPreset(n, p) != 0) continue;
        menu_kind_ = kPresetMenu;
        ChoosePreset(p);
        return;
    }
}

void Ctl_Soundfont_base::Unload()
{
    // The value has to be emptied first. PublishBank and PublishPreset below end in
    // RewriteValueText, which would otherwise write the old file name back with settings.
    SetValueText(-1, CString());
    bank_.reset();
    loaded_file_.Empty();
    Repaint();
    PublishBank();
    PublishPreset();
    // Comes last, when bank_ is already null.
    NotifyDspClones(kBankNotificationCode, 0);
}

void Ctl_Soundfont_base::OnMenuCommand(int data, int command)
{
    if (command == kUnloadCommand) {
        Unload();
        return;
    }
    // The three menus share one range of command ids, with the choice as the offset. Anything
    // outside 0 to kHighestBank belongs to the base class.
    const int n = command - kFirstChoiceCommand;
    if (n < 0 || n > kHighestBank) {
        Ctl_SelfDrawing::OnMenuCommand(data, command);
        return;
    }
    // The number alone does not tell which menu it came from, so whoever starts a choice, ShowMenu
    // or PassPlugValueToDsp, has to set menu_kind_ beforehand.
    switch (menu_kind_) {
    case kChannelMenu:
        ChooseChannel(n);
        break;
    case kBankMenu:
        ChooseBank(n);
        if (GetDspModule()) NotifyDspClones(kChannelNotificationCode, 0);
        break;
    default:
        ChoosePreset(n);
        if (GetDspModule()) NotifyDspClones(kChannelNotificationCode, 0);
        break;
    }
    Repaint();
}

void Ctl_Soundfont_base::PassPlugValueToDsp(IPlug* pin)
{
    // Our own settings of "Bank" and "Patch" reach a running processing
    // module as the channel records (notification 1), from the audio thread's
    // side of the queue; the pin's value is not written into it from here.
    if (publishing_ && GetDspModule()) return;
    Ctl_SelfDrawing::PassPlugValueToDsp(pin);
    // The panel's own setting without a running module ends here, after the base has passed it on;
    // taking it as a choice would publish it again.
    if (!pin || publishing_) return;
    const CString name = pin->GetName();
    if (name != kBankPin && name != kPatchPin) return;
    menu_kind_ = name == kBankPin ? kBankMenu : kPresetMenu;
    // The outer pin is saved and put back, so a pin change nested inside another does not cancel
    // the outer one's protection in SetPinSetting.
    IPlug* const outer = applying_pin_;
    applying_pin_ = pin;
    // A setting made at the pin takes the same path as a menu choice: "3" on the "Bank" pin
    // becomes kFirstChoiceCommand + 3 and arrives at ChooseBank(3).
    OnMenuCommand(0, kFirstChoiceCommand + StringToInt(pin->GetDefault()));
    applying_pin_ = outer;
}

std::vector<Ctl_Soundfont_base::MenuEntry> Ctl_Soundfont_base::MenuEntries(MenuKind kind) const
{
    std::vector<MenuEntry> entries;
    if (!bank_) return entries;
    CString text;
    switch (kind) {
    case kChannelMenu:
        // The number kept in an entry counts from 0, as the records do, while the text for
        // channels and presets counts from 1.
        for (int n = 0; n < kChannels; ++n) {
            text.Format(u"Chan %2d", n + 1);
            entries.push_back({n, text});
        }
        break;
    case kBankMenu:
        for (int n = 0; n <= kHighestBank; ++n) {
            if (bank_->IsRomOnlyBank(n)) continue;
            text.Format(u"Bank %3d", n);
            entries.push_back({n, text});
        }
        break;
    case kPresetMenu: {
        const int bank = Setting(SelectedChannel()).bank;
        for (int n = 0; n <= kHighestPreset; ++n) {
            // Only presets with a check result of 0 are offered, the same test ChooseBank uses to
            // find a replacement.
            if (bank_->CheckPreset(bank, n) != 0) continue;
            text.Format(u"%3d - %s", n + 1, bank_->GetPresetName(bank, n).GetString());
            entries.push_back({n, text});
        }
        break;
    }
    }
    return entries;
}

CString Ctl_Soundfont_base::GetAutoEnumList(IPlug* pin, const CString& list)
{
    if (!pin) return list;
    const CString name = pin->GetName();
    if (name != kBankPin && name != kPatchPin) return Ctl_SelfDrawing::GetAutoEnumList(pin, list);
    // The value text is checked as well as the bank, because Unload empties the text before it
    // drops the bank.
    if (!bank_ || GetValueText(-1).IsEmpty()) return CString(u"<none>");
    CString out;
    CString entry;
    if (name == kBankPin) {
        for (int n = 0; n <= kHighestBank; ++n) {
            if (bank_->IsRomOnlyBank(n)) continue;
            // Each bank carries its number explicitly, since skipped banks would shift values that
            // are only counted: "Bank   8=8".
            entry.Format(u"Bank %3d=%d", n, n);
            if (!out.IsEmpty()) out += u",";
            out += entry;
        }
        return out.IsEmpty() ? CString(u"Bank 0") : out;
    }
    const int bank = Setting(SelectedChannel()).bank;
    int next = 0;  // the value the list would give the next entry
    for (int n = 0; n <= kHighestPreset; ++n) {
        if (bank_->CheckPreset(bank, n) != 0) continue;
        // A comma in the name would split the entry in two, and an equals sign would be read as
        // the start of its value.
        const CString preset_name = ListSafe(bank_->GetPresetName(bank, n));
        // The value is written only after a gap: presets 0, 1 and 5 give "  1 - A,  2 - B,  6 -
        // C=5".
        if (n == next)
            entry.Format(u"%3d - %s", n + 1, preset_name.GetString());
        else
            entry.Format(u"%3d - %s=%d", n + 1, preset_name.GetString(), n);
        if (!out.IsEmpty()) out += u",";
        out += entry;
        next = n + 1;
    }
    return out.IsEmpty() ? CString(u"<none>") : out;
}

void Ctl_Soundfont_base::BuildContextMenu(CVisualOb* face, IContextMenuBuilder* builder, int, int)
{
    constexpr int kOrder = 100;
    if (builder && bank_) builder->AddCommand(face, kUnloadCommand, u"Unload Soundfont", kOrder, kMenuEntry);
}

// ---------------------------------------------------------------- face

void Ctl_Soundfont_base::OnLButtonDown(CVisualOb* face, unsigned, int, int)
{
    if (face) face->SetSelected(true);
}

void Ctl_Soundfont_base::OnLButtonUp(CVisualOb* face, unsigned, int x, int y)
{
    if (kLoadArea.Holds(x, y)) {
        CVarnolaDocBase* document = GetDocument();
        DocumentApp* app = document ? document->GetApp() : nullptr;
        CString name = Split(GetValueText(-1)).file;
        // The new value is the bare file name, so the channels go back to their defaults, even
        // when the file already loaded is picked again. Cancelling leaves the value untouched.
        if (app && app->BrowseForFile(true, CString(kBankExtension), name) == vn::win::IDOK) SetValueText(-1, name);
        return;
    }
    // Loading works without a bank; everything below needs one.
    if (!bank_) return;
    const int channel = SelectedChannel();
    if (IsMultiChannel() && kOnOffArea.Holds(x, y)) {
        std::atomic<uint8_t>& enabled = bank_->Channel(channel).enabled;
        const uint8_t on = enabled.load(std::memory_order_relaxed) ? 0 : 1;
        // The switch is written directly to the bank's table as well as to the record, whether or
        // not a module runs, and then goes into the value text.
        enabled.store(on, std::memory_order_relaxed);
        Record(channel).on.store(on, std::memory_order_relaxed);
        RewriteValueText();
        Repaint();
        return;
    }
    if (x < kArrowLeft || x > kArrowRight) return;
    // The menu kinds double as indexes into kArrowTops. A single-channel panel starts at the bank
    // menu, so a click where the channel arrow would be does nothing.
    for (int kind = IsMultiChannel() ? kChannelMenu : kBankMenu; kind <= kPresetMenu; ++kind) {
        const int a = kArrowTops[kind];
        // The hot rows reach a little past the arrow but do not overlap: tops 3, 15 and 27 give 2
        // to 9, 14 to 21 and 26 to 33.
        if (y >= a - 1 && y <= a + 6) {
            ShowMenu(face, static_cast<MenuKind>(kind), a);
            return;
        }
    }
}

void Ctl_Soundfont_base::ShowMenu(CVisualOb* face, MenuKind kind, int arrow_y)
{
    if (!face) return;
    // Set before the menu opens, because OnMenuCommand reads it when the choice arrives.
    menu_kind_ = kind;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    for (const MenuEntry& entry : MenuEntries(kind))
        menu.AppendMenu(vn::wnd::MF_STRING, static_cast<vn::wnd::UINT_PTR>(kFirstChoiceCommand + entry.n),
                        entry.text.view());
    // The module's frame takes the choice; a face without one takes it itself.
    CVisualOb* frame = face->GetParent() ? face->GetParent()->GetParent() : nullptr;
    // The object two levels above the face counts as the frame only if it belongs to this module.
    MenuTargetVisual = frame && frame->GetUG() == this ? frame : face;
    GetContextMenuBuilder().Reset();  // no earlier menu's target claims the ids
    const CPoint screen = face->LocalToScreen(kArrowCentre, arrow_y);
    menu.TrackPopupMenu(vn::wnd::TPM_RIGHTBUTTON, screen.x, screen.y, face->GetHostWnd());
}

void Ctl_Soundfont_base::OnPaint(CVisualOb* face, CDC& dc)
{
    if (!face) return;
    const CRect area(CPoint(), face->GetRect().Size());
    // The face's window is not erased for it.
    dc.FillSolidRect(&area, gdi::GetSysColor(gdi::COLOR_WINDOW));
    SkinFontSelector style(face->GetSkin(), dc, CString(u"tty"), -1);
    // Read after the selector has set up the style, so the text can return to this colour after a
    // coloured part, and the arrows match it.
    const gdi::COLORREF ink = dc.GetTextColor();
    if (!bank_) {
        dc.TextOut(0, 0, std::u16string_view(u"NOT LOADED"));
    } else {
        const int channel = SelectedChannel();
        const ChannelSetting s = Setting(channel);
        CString text;
        if (IsMultiChannel()) {
            text.Format(u"CH %2d", channel + 1);
            dc.TextOut(0, 0, text);
            if (s.on) {
                dc.TextOut(kOnOffX, 0, std::u16string_view(u"[ON ]"));
            } else {
                dc.SetTextColor(kOffColour);
                dc.TextOut(kOnOffX, 0, std::u16string_view(u"[OFF]"));
                dc.SetTextColor(ink);
            }
        }
        text.Format(u"BNK %3d", s.bank);
        dc.TextOut(0, kLineHeight, text);
        // Shown counting from 1, as in the preset menu; the record counts from 0.
        text.Format(u"%d - ", s.preset + 1);
        switch (bank_->CheckPreset(s.bank, s.preset)) {
        case 1:
            text += u"EMPTY";
            break;
        case 2:
            text += u"ROM SAMPLE NA";
            break;
        default:
            text += bank_->GetPresetName(s.bank, s.preset);
            break;
        }
        dc.TextOut(0, 2 * kLineHeight, text);
        // Filled by Refresh from the running module, so it can report a problem that the check of
        // the selected preset above does not show.
        if (status_ != 0) {
            dc.SetTextColor(kStatusColour);
            dc.TextOut(kStatusX, kLineHeight,
                       std::u16string_view(status_ == kStatusEmptyPatch ? u"EMPTY PATCH" : u"ROM SAMPLE"));
            dc.SetTextColor(ink);
        }
    }
    dc.TextOut(1, 44, std::u16string_view(u"[LOAD]"));
    // The menu arrows: outlined in the ink, filled with half of it.
    const gdi::COLORREF half = gdi::RGB(gdi::GetRValue(ink) / 2, gdi::GetGValue(ink) / 2, gdi::GetBValue(ink) / 2);
    CPen pen(gdi::PS_SOLID, 1, ink);
    CBrush brush(half);
    CPen* old_pen = dc.SelectObject(&pen);
    CBrush* old_brush = dc.SelectObject(&brush);
    for (int kind = IsMultiChannel() ? kChannelMenu : kBankMenu; kind <= kPresetMenu; ++kind) {
        const int a = kArrowTops[kind];
        // The corners lie one pixel inside the clickable columns 91 to 101, around the centre 96
        // where ShowMenu opens the menu.
        const gdi::POINT corners[] = {{92, a}, {100, a}, {96, a + 4}};
        dc.Polygon(corners, 3);
    }
    // The local pen and brush have to be out of the device context before they are destroyed at
    // the end of the method; the style is undone last, as it was set first.
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    style.Restore(dc);
}
