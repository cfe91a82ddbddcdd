// qrx_v2gl: chooses an entry of an enumeration list by a voltage. The
// shared voltage sampler reports the voltage; the panel part turns it into
// a choice, by the entries' values or by their position, rounded as the
// "Rounding Mode" says and, when asked, held to a value the list has.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "module_plugins/qrx_common/VoltageSampler.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"

using namespace vn::sdk;

namespace {

// Turns a reported voltage into the number written to the List pin. The sampler's report reaches
// GuiModule through the private pin pair; each handled change then runs Choose, which rounds the
// report, takes it as a value or an index and may move it to the nearest entry. The entries come
// from BuildList, which parses the list's text when the panel opens or a pin other than Volts is
// connected. Choose needs at least one entry, so ResetList supplies a placeholder wherever the
// list would be empty.
constexpr int32_t kMarked = IO_SYSTEM_MARKED;
constexpr int32_t kPanelSetting = IO_IGNORE_PATCH_CHANGE | IO_UI_COMMUNICATION | kMarked;

// Pins of the module's list (the panel part's numbers).
enum ListPin {
    kReportOut,
    kReportIn,
    kVolts,
    kList,
    kMethod,
    kRate,
    kRounding,
    kChooseBy,
    kCheckValid,
};

constexpr PinSpec kPins[] = {
    {"DSP 2 GUI - Out", DR_OUT, DT_FLOAT, nullptr, nullptr, IO_PRIVATE | IO_PATCH_STORE | kMarked},
    {"DSP 2 GUI - In", DR_IN, DT_FLOAT, nullptr, nullptr, IO_PRIVATE | IO_UI_COMMUNICATION | IO_PATCH_STORE | kMarked},
    {"Volts", DR_IN, DT_FSAMPLE, nullptr, nullptr, kMarked},
    {"List", DR_OUT, DT_ENUM, nullptr, nullptr, IO_IGNORE_PATCH_CHANGE | IO_UI_COMMUNICATION | IO_DSP_AND_UI | kMarked},
    {"Sampling Method", DR_SETTING, DT_ENUM, "1", "Start,End,Start/End,All", kMarked},
    {"Sampling Rate (Hz)", DR_SETTING, DT_FLOAT, "40", nullptr, kMarked},
    {"Rounding Mode", DR_SETTING, DT_ENUM, "0", "Truncate=0,Round Off,Round Up", kPanelSetting},
    {"Choose by ", DR_SETTING, DT_ENUM, "0", "Value,Index", kPanelSetting},
    {"Check For Valid Choice", DR_SETTING, DT_BOOL, "1", nullptr, kPanelSetting},
};

class Module : public qrx::VoltageSampler {
public:
    using VoltageSampler::VoltageSampler;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // In the order of kPins. The last three rows are settings of the panel part and have no
        // variable here.
        void* const variables[] = {&report_, nullptr, &volts_, &choice_, &method_, &rate_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VoltageSampler::Open();
        choice_ = 0;
    }

private:
    int16_t choice_ = 0;
};

// Subtracted before rounding to nearest, so that Truncate rounds down and
// Round Up rounds up (also below 0).
constexpr double kRoundingOffsets[] = {0.49999991059303284, -8.940696716308594e-08, -0.4999999701976776};
constexpr size_t kMaxListCharacters = 1000;

struct Entry {
    std::string name;
    // Numbers read from the list are cut to 16 bits, so 40000 is kept as -25536.
    int16_t value = 0;
};

// An integer with C's automatic base: 0x hexadecimal, a leading 0 octal,
// else decimal; what does not read is 0.
int32_t ReadAutoBase(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    // The prefix is skipped by hand because from_chars does not accept "0x": "0x1F" gives 31.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        // The 0 stays in place, being a valid octal digit: "010" gives 8, and a lone "0" still
        // reads as 0.
        base = 8;
    }
    long long value = 0;
    // Reading stops at the first character that is no digit of the base, so "12 V" gives 12.
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, base);
    // from_chars leaves value untouched on overflow, so the limit has to be set here.
    if (ec == std::errc::result_out_of_range) value = INT32_MAX;
    if (ec != std::errc() && ec != std::errc::result_out_of_range) value = 0;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(negative ? -value : value);
}

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;

    void Open(bool loaded) override
    {
        if (!loaded) {
            ResetList();
            busy_ = true;
            GetPin(kReportIn).SetFloat(0.0f);
            GetPin(kMethod).SetInt(1);
            GetPin(kRate).SetFloat(40.0f);
            GetPin(kRounding).SetInt(0);
            GetPin(kChooseBy).SetInt(0);
            GetPin(kCheckValid).SetInt(1);
        }
        busy_ = false;
        choose_by_ = static_cast<int16_t>(GetPin(kChooseBy).GetInt());
        check_valid_ = GetPin(kCheckValid).GetInt() != 0;
        ReadOffset();
        // Comes after the defaults and replaces the placeholder if the List pin has a text to
        // parse.
        BuildList();
    }

    // A changed setting is cached first, then the choice is made again from the last report, so
    // new settings take effect without waiting for another one. The entries are not parsed again
    // here.
    void OnGuiPinValueChange(VNGuiPin& pin) override
    {
        if (busy_) return;
        switch (pin.index) {
        case kRounding:
            ReadOffset();
            break;
        case kChooseBy:
            choose_by_ = static_cast<int16_t>(GetPin(kChooseBy).GetInt());
            break;
        case kCheckValid:
            check_valid_ = GetPin(kCheckValid).GetInt() != 0;
            break;
        default:
            break;
        }
        // The write to List may be reported as a change itself; the flag makes that call return.
        busy_ = true;
        GetPin(kList).SetInt(Choose(GetPin(kReportIn).GetFloat()));
        busy_ = false;
    }

    void OnGuiPinConnect(int32_t pin) override
    {
        if (pin != kVolts) BuildList();
    }
    void OnGuiPinDisconnect(int32_t pin) override
    {
        if (pin != kVolts) ResetList();
    }

private:
    int32_t Round(float v) const
    {
        // Truncate takes 2.7 to about 2.2 and so to 2, and -2.3 to about -2.8 and so to -3. Its
        // offset lies just under one half, so a whole 3 becomes slightly more than 2.5 and stays
        // 3. Round Up takes 2.1 to about 2.6 and so to 3.
        const double n = std::nearbyint(static_cast<double>(v) - offset_);
        // Far beyond any list: held to the int range.
        return n >= INT32_MAX ? INT32_MAX : n <= INT32_MIN || std::isnan(n) ? INT32_MIN : static_cast<int32_t>(n);
    }

    // By value, the rounded report is the choice itself; by index, it picks the entry whose value
    // is used. Without the validity check a value that no entry has can be returned.
    int32_t Choose(float v) const
    {
        int32_t c = 0;
        if (choose_by_ == 0) {
            c = Round(v);
        } else if (choose_by_ == 1) {
            int32_t i = static_cast<int16_t>(Round(v));
            // Positions outside the list are held to its ends: with three entries, -1 gives the
            // first and 5 the last.
            if (i < 0) i = 0;
            if (i >= static_cast<int32_t>(entries_.size())) i = static_cast<int32_t>(entries_.size()) - 1;
            c = entries_[static_cast<size_t>(i)].value;
        }
        if (!check_valid_) return c;
        // Finds the entry value nearest to c. Only a strictly smaller distance replaces the best,
        // so a tie keeps the earlier entry: among 0, 10 and 20, 15 gives 10. The distances are
        // 64-bit because c may lie at the limits of int32_t.
        int32_t best = entries_.front().value;
        for (const Entry& e : entries_)
            if (std::abs(static_cast<int64_t>(e.value) - c) < std::abs(static_cast<int64_t>(best) - c)) best = e.value;
        return best;
    }

    void ReadOffset()
    {
        const int32_t mode = GetPin(kRounding).GetInt();
        // An unknown mode rounds with no offset.
        offset_ = mode >= 0 && mode < 3 ? kRoundingOffsets[mode] : 0.0;
    }

    void ResetList() { entries_.assign(1, Entry{"<NO LIST>", 0}); }

    // Splits "name=value,..." into entries. An item without a value gets the one before it plus 1,
    // or 0 if it is the first: "Off,Low=5,High" gives 0, 5 and 6. Empty items are skipped and take
    // no number.
    void BuildList()
    {
        std::u16string wide = GetPin(kList).GetTextW();
        // Cut before the conversion, so the limit counts UTF-16 units, not bytes. A surrogate pair
        // split by the cut becomes U+FFFD in ToUtf8.
        if (wide.size() > kMaxListCharacters) wide.resize(kMaxListCharacters);
        const std::string text = ToUtf8(wide);
        entries_.clear();
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            const std::string_view item(text.data() + start, comma - start);
            if (!item.empty()) {
                const size_t equals = item.find('=');
                Entry e;
                // An "=" in first place does not split; the whole item becomes a name with a
                // counted value.
                if (equals != std::string_view::npos && equals > 0) {
                    e.name = item.substr(0, equals);
                    e.value = static_cast<int16_t>(ReadAutoBase(item.substr(equals + 1)));
                } else {
                    e.name = item;
                    e.value = entries_.empty() ? 0 : static_cast<int16_t>(entries_.back().value + 1);
                }
                entries_.push_back(std::move(e));
            }
            start = comma + 1;
        }
        // Also reached by a text of nothing but commas; keeps the list from being empty for
        // Choose.
        if (entries_.empty()) ResetList();
    }

    static std::string ToUtf8(const std::u16string& wide)
    {
        std::string out;
        for (size_t i = 0; i < wide.size(); ++i) {
            uint32_t c = wide[i];
            // A high and a low surrogate join into one character and use up two units: D83D DE00
            // gives 1F600, written below as F0 9F 98 80. A surrogate without its partner becomes
            // U+FFFD.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | c >> 12);
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | c >> 18);
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    bool busy_ = false;
    int16_t choose_by_ = 0;
    bool check_valid_ = true;
    double offset_ = kRoundingOffsets[0];
    // Holds the placeholder from the start, so Choose has an entry even before Open.
    std::vector<Entry> entries_{Entry{"<NO LIST>", 0}};
};

const ModuleType kTypes[] = {{
    .name = "QRX Volts2GuiList",
    .unique_id = "QRX Volts2GuiList",
    .about = "QRX Volts2GuiList 1.0 (2005): chooses an entry of the list wired to List by the voltage at "
             "Volts (1 V per step), by the entries' values or by their position, sampled and reported at "
             "the Sampling Rate.",
    .processing_flags = kProcessingFlagBarrier,
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
