// qrx_gt2gt: passes a text between two text pins, translated by a list of
// word pairs ("first=second,..."), in the direction the passing mode says,
// optionally writing the result back to the side that changed. All of it
// runs in the panel part; the processing part sleeps at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Reacts to panel pin changes and copies a translated text from one text pin to the other.
// GuiModule caches the settings and the side that changed last, then Pass sends that side's text
// through Translate and writes the result by mode. The word pairs are parsed ahead by BuildPairs
// and replaced whenever a conversion pin changes. Open has to fill the cached settings and pairs
// before changes are handled, and busy_ keeps the panel part's own pin writes from starting
// another pass.
class Module : public VNModule_base {
public:
    using VNModule_base::VNModule_base;

    void Open() override
    {
        SetSubProcess<&Module::SleepAtOnce>();
        VNModule_base::Open();
    }

private:
    int32_t SleepAtOnce(int32_t, int32_t)
    {
        Sleep();
        return 0;
    }
};

// Pins the panel part adds, in this order.
enum GuiPin { kPassingMode, kLeft, kRight, kDirection, kConversions1, kConversions2 };
enum Side { kLeftSide, kRightSide, kNoSide };
// In the order of the choices Open gives the direction pin, so that the pin's number compares
// directly with these values.
enum Direction { kAToB, kBToA, kBoth };

// Drops the control characters 7 to 13 (tab and line ends among them) wherever they stand, then
// the spaces at both ends; inner spaces stay. Bytes of multi-byte UTF-8 characters pass, whether
// char is signed or not.
std::string Trim(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (c < 7 || c > 13) out += c;
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The form texts are compared in: trimmed, with only ASCII letters lowered, so an accented capital
// matches only itself.
std::string Fold(std::string_view text)
{
    std::string out = Trim(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Pair {
    std::string first, second;
    // Folded once when the list is built; matches are tested on these, while results come from the
    // unfolded texts.
    std::string first_folded, second_folded;
};

// The pairs of "a=b,c=d,...": an item without "=" past its first character
// maps to an empty text; empty items are skipped.
std::vector<Pair> BuildPairs(const std::string& conversions)
{
    // Only the ends of the whole text are trimmed. Spaces inside it stay in the pair, so "a = b"
    // yields " b" as its result though it matches without them.
    const std::string text = Trim(conversions);
    std::vector<Pair> pairs;
    size_t start = 0;
    // The last item ends at size(), which puts start at size() + 1 and ends the loop: "a,b" gives
    // starts 0, 2 and 4.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string_view item(text.data() + start, comma - start);
        if (!item.empty()) {
            Pair p;
            const size_t equals = item.find('=');
            // Only the first "=" splits: "a=b=c" gives "a" and "b=c", while "=x" becomes a first
            // text "=x".
            if (equals != std::string_view::npos && equals > 0) {
                p.first = item.substr(0, equals);
                p.second = item.substr(equals + 1);
            } else {
                p.first = item;
            }
            p.first_folded = Fold(p.first);
            p.second_folded = Fold(p.second);
            pairs.push_back(std::move(p));
        }
        start = comma + 1;
    }
    return pairs;
}

// The first matching pair in list order wins, and a text without a match comes back unchanged,
// case and spaces included. With kBoth each pair is tried on both sides before the next one: for
// "a=b,b=c" the text "b" gives "a", not "c".
std::string Translate(const std::vector<Pair>& pairs, const std::string& text, int32_t direction)
{
    if (pairs.empty()) return text;
    const std::string key = Fold(text);
    for (const Pair& p : pairs) {
        if ((direction == kAToB || direction == kBoth) && p.first_folded == key) return p.second;
        if (direction == kBToA && p.second_folded == key) return p.first;
        if (direction == kBoth && p.second_folded == key) return p.first;
    }
    return text;
}

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;

    void Open(bool loaded) override
    {
        if (!loaded) {
            AddGuiPin(DT_ENUM, DR_SETTING, "Passing Mode");
            AddGuiPin(DT_STRING, DR_IN, "Text");
            AddGuiPin(DT_STRING, DR_OUT, "Text");
            AddGuiPin(DT_ENUM, DR_IN, "Interpret Direction");
            AddGuiPin(DT_STRING, DR_IN, "Conversions 1");
            AddGuiPin(DT_STRING, DR_IN, "Conversions 2");
            // Change notices raised by the default values below return at once.
            busy_ = true;
            GetPin(kPassingMode).SetInt(0);
            GetPin(kLeft).SetText("");
            GetPin(kRight).SetText("");
            GetPin(kDirection).SetInt(0);
            GetPin(kConversions1).SetText("");
            GetPin(kConversions2).SetText("");
        }
        // Set for loaded modules too. The position of a choice is the case number in Pass.
        CallHost(GUIHOST_SET_PIN_EXTRA, kPassingMode, 0,
                 const_cast<char*>("L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB"));
        CallHost(GUIHOST_SET_PIN_EXTRA, kDirection, 0, const_cast<char*>("A->B,A<-B,A<->B"));
        busy_ = false;
        // Until a text pin changes there is no source side, so changed settings pass nothing.
        last_side_ = kNoSide;
        mode_ = static_cast<int16_t>(GetPin(kPassingMode).GetInt());
        direction_ = static_cast<int16_t>(GetPin(kDirection).GetInt());
        Rebuild();
    }

    void OnGuiPinValueChange(VNGuiPin& pin) override
    {
        if (busy_) return;
        busy_ = true;
        switch (pin.index) {
        case kPassingMode:
            mode_ = static_cast<int16_t>(GetPin(kPassingMode).GetInt());
            break;
        case kLeft:
            last_side_ = kLeftSide;
            break;
        case kRight:
            last_side_ = kRightSide;
            break;
        case kDirection:
            direction_ = static_cast<int16_t>(GetPin(kDirection).GetInt());
            break;
        case kConversions1:
        case kConversions2:
            Rebuild();
            break;
        default:
            break;
        }
        // Reached after a settings change as well, so the text of the side that changed last is
        // translated again under the new settings.
        if (last_side_ != kNoSide) Pass();
        busy_ = false;
    }

private:
    // The added comma keeps the last item of the first text apart from the first item of the
    // second. Pairs of Conversions 1 come first and so win over duplicates in Conversions 2.
    void Rebuild() { pairs_ = BuildPairs(GetPin(kConversions1).GetText() + "," + GetPin(kConversions2).GetText()); }

    void Pass()
    {
        const bool left = last_side_ == kLeftSide;
        // Worked out once before any write, so writing back to the source pin cannot translate the
        // text twice.
        const std::string result = Translate(pairs_, GetPin(left ? kLeft : kRight).GetText(), direction_);
        VNGuiPin l = GetPin(kLeft), r = GetPin(kRight);
        // Which sides take the result, in order, by mode and changed side.
        switch (mode_) {
        case 0:
            if (left) r.SetText(result);
            break;
        case 1:
            if (!left) l.SetText(result);
            break;
        case 2:
            (left ? r : l).SetText(result);
            break;
        // A left change is written back and passed on; a right change is only written back to the
        // right. With "on=1" and A->B, "ON" at the left turns both sides into "1".
        case 3:
            if (left) l.SetText(result);
            r.SetText(result);
            break;
        case 4:
            if (!left) r.SetText(result);
            l.SetText(result);
            break;
        case 5:
            (left ? l : r).SetText(result);
            (left ? r : l).SetText(result);
            break;
        default:
            break;
        }
    }

    bool busy_ = false;
    int32_t last_side_ = kNoSide;
    int16_t mode_ = 0;
    int16_t direction_ = kAToB;
    std::vector<Pair> pairs_;
};

const ModuleType kTypes[] = {{
    .name = "QRX GuiText2GuiText",
    .unique_id = "QRX GuiText2GuiText",
    .about = "QRX GuiText2GuiText 1.0 (2005): passes the text between the two Text pins in the Passing "
             "Mode's direction, translated by the word pairs of Conversions 1 and 2 (first=second, "
             "separated by commas) in the Interpret Direction; the w/FB modes write the result back.",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
