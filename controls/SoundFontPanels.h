#pragma once
// Document side and panel face of "Soundfont Oscillator" (Cosc_sf, one MIDI
// channel) and "Soundfont Player" (Ctl_SamplePlay2, 16 channels): the bank
// file they load, and each channel's bank, preset and on flag, chosen from
// pop-up menus on the face or through the "Bank" and "Patch" pins. The
// file name and the channel settings are the control's value text, held in
// the "File Name" pin. GUI thread only, except the SoundFontPanel calls the
// processing objects make.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "controls/SelfDrawingBases.h"
#include "document/GuiBindingTypes.h"
#include "modules/generators/SoundFontBank.h"
#include "modules/generators/ug_soundfont_user.h"

class Ctl_Soundfont_base : public Ctl_SelfDrawing, public SoundFontPanel {
    DECLARE_SERIAL(Ctl_Soundfont_base)
public:
    static constexpr int kChannels = SoundFontBank::kChannels;
    static constexpr int kUnloadCommand = 34924;
    static constexpr int kFirstChoiceCommand = 34927;  // + n: the n-th entry of a face menu
    static constexpr int kHighestBank = 128;
    static constexpr int kHighestPreset = 127;
    // A settings text of this length or less gives every channel the defaults.
    static constexpr int kShortSettings = 127;
    static constexpr int kStatusEmptyPatch = 3;
    enum MenuKind { kChannelMenu, kBankMenu, kPresetMenu };
    enum class Kind { kOscillator, kPlayer };

    // One channel's settings as the value text keeps them.
    struct ChannelSetting {
        int bank = 0;
        int preset = 0;
        bool on = true;
        bool operator==(const ChannelSetting&) const = default;
    };
    using ChannelSettings = std::array<ChannelSetting, kChannels>;

    Ctl_Soundfont_base();
    explicit Ctl_Soundfont_base(Module_Info* type);
    ~Ctl_Soundfont_base() override;

    // CDocOb, CUG
    void Attach(bool loaded) override;
    void OnMenuCommand(int data, int command) override;
    CString GetAutoEnumList(IPlug* pin, const CString& list) override;
    void PassPlugValueToDsp(IPlug* pin) override;
    void OnFeatureEdited(generic_feature* feature) override;
    void Refresh() override;

    // CControl: the value text is the "File Name" pin's.
    using CControl::GetValueText;
    using CControl::SetValueText;
    CString GetValueText(int patch) override;
    void SetValueText(int patch, const CString& text) override;
    void NotifyValueChanged(bool from_setter) override;

    // hasOwnerDrawn
    void OnLButtonDown(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;
    void BuildContextMenu(CVisualOb* face, IContextMenuBuilder* builder, int x, int y) override;
    CSize GetDefaultSize() override { return CSize(100, 56); }

    // SoundFontPanel
    std::shared_ptr<SoundFontBank> GetBank() override { return bank_; }
    int EditedChannel() const override { return selected_channel_.load(std::memory_order_relaxed); }
    ChannelChoice GetChannelChoice(int channel) const override;

    // The player's face and menus show all channels; the oscillator plays
    // channel 0 only.
    virtual bool IsMultiChannel() const { return kind_ == Kind::kPlayer; }

    // The settings of a value text's settings part (from its first comma
    // on). A text of kShortSettings characters or less gives every channel
    // bank 0, preset 0, on; nullopt marks such a text. A longer one is read
    // field by field; a field that is cut short or holds something other
    // than numbers ends the reading, and the channels from there on keep the
    // defaults.
    static std::optional<ChannelSettings> ParseSettings(std::u16string_view settings);
    // ",%3d %3d %1d" per channel (bank, preset, on), then ",".
    static CString FormatSettings(const ChannelSettings& settings);
    // The entries of the face's menus for the loaded bank: "Chan %2d",
    // "Bank %3d" (banks that reach a RAM sample), "%3d - name" (playable
    // presets of the selected channel's bank, numbered from 1); each with
    // its n (the command is kFirstChoiceCommand + n).
    struct MenuEntry {
        int n;
        CString text;
        bool operator==(const MenuEntry&) const = default;
    };
    std::vector<MenuEntry> MenuEntries(MenuKind kind) const;

    const CString& LoadedFileName() const { return loaded_file_; }
    const SoundFontBank* Bank() const { return bank_.get(); }
    ChannelSetting Setting(int channel) const;
    int Status() const { return status_; }

protected:
    explicit Ctl_Soundfont_base(Kind kind);
    Ctl_Soundfont_base(Module_Info* type, Kind kind);

private:
    struct ChannelRecord {
        std::atomic<int8_t> preset{0};
        std::atomic<uint8_t> bank{0};
        std::atomic<uint8_t> on{1};
    };
    struct Parts {
        CString file;
        CString settings;
    };
    static Parts Split(const CString& value);

    GuiTextVariable* Value() const;
    IPlug* Pin(const char16_t* name) const;
    void Load(const CString& file_name);
    void ApplySettings(const CString& settings);
    // The bank's channel table into the records.
    void CopyChannelTable();
    // The "Bank" or "Patch" pin's setting (as its default text), ours.
    void SetPinSetting(IPlug& pin, int value);
    void PublishBank();
    void PublishPreset();
    void RewriteValueText();
    void ChooseChannel(int n);
    void ChooseBank(int n);
    void ChoosePreset(int n);
    void ShowMenu(CVisualOb* face, MenuKind kind, int arrow_y);
    void Unload();
    int SelectedChannel() const { return selected_channel_.load(std::memory_order_relaxed); }
    ChannelRecord& Record(int channel) { return records_[static_cast<size_t>(channel & (kChannels - 1))]; }
    const ChannelRecord& Record(int channel) const { return records_[static_cast<size_t>(channel & (kChannels - 1))]; }

    std::shared_ptr<SoundFontBank> bank_;
    int status_ = 0;
    std::atomic<int> selected_channel_{0};
    int menu_kind_ = kChannelMenu;
    CString loaded_file_;
    CString settings_cache_;
    std::array<ChannelRecord, kChannels> records_;
    Kind kind_ = Kind::kOscillator;
    bool loading_ = false;
    bool publishing_ = false;        // our own pin settings do not come back as choices
    IPlug* applying_pin_ = nullptr;  // the pin whose new setting is being applied
};

class Cosc_sf : public Ctl_Soundfont_base {
    DECLARE_SERIAL(Cosc_sf)
public:
    Cosc_sf() : Ctl_Soundfont_base(Kind::kOscillator) {}
    explicit Cosc_sf(Module_Info* type) : Ctl_Soundfont_base(type, Kind::kOscillator) {}
    static CUG* CreateInstance(Module_Info* type) { return new Cosc_sf(type); }
};

class Ctl_SamplePlay2 : public Ctl_Soundfont_base {
    DECLARE_SERIAL(Ctl_SamplePlay2)
public:
    Ctl_SamplePlay2() : Ctl_Soundfont_base(Kind::kPlayer) { patch_count_ = 1; }
    explicit Ctl_SamplePlay2(Module_Info* type) : Ctl_Soundfont_base(type, Kind::kPlayer) { patch_count_ = 1; }
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_SamplePlay2(type); }
};
