/*
 * Turns the bytes of a dialog resource into a DialogTemplate value in one forward pass with a
 * bounds-checked reader. The first two words tell the classic form from the extended one, and that
 * choice then decides the order and width of fields in the header, the font block and the
 * controls. A read past the end sets a lasting failure flag and yields zeros, so the parser reads
 * a block of fields and tests the flag once after it. Any failure drops the whole template.
 */
#include "platform/wnd/DialogTemplate.h"

#include "platform/wnd/Styles.h"

namespace vn::wnd {
namespace {

constexpr std::uint16_t kExtendedSignature = 0xFFFF;
constexpr std::uint16_t kOrdinalMark = 0xFFFF;
constexpr std::size_t kMaxItems = 4096;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool Ok() const { return ok_; }
    std::uint16_t Word()
    {
        if (!Need(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(b_[at_] | (b_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    std::uint32_t Dword()
    {
        // The low word is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        const std::uint32_t lo = Word();
        return lo | (static_cast<std::uint32_t>(Word()) << 16);
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    std::uint8_t Byte()
    {
        if (!Need(1)) return 0;
        return b_[at_++];
    }
    std::u16string String()
    {
        std::u16string s;
        while (ok_) {
            std::uint16_t c = Word();
            if (!ok_ || c == 0) break;
            s.push_back(static_cast<char16_t>(c));
        }
        return s;
    }
    // A string or a number (0xFFFF then the number); 0 alone is nothing.
    std::u16string StringOrOrdinal(std::uint16_t* ordinal = nullptr)
    {
        if (!Need(2)) return {};
        // Peeks without moving on, so that String() can read this word again as its first
        // character.
        const std::uint16_t first = static_cast<std::uint16_t>(b_[at_] | (b_[at_ + 1] << 8));
        if (first == 0) {
            at_ += 2;
            return {};
        }
        if (first == kOrdinalMark) {
            at_ += 2;
            const std::uint16_t n = Word();
            if (ordinal) *ordinal = n;
            return {};
        }
        return String();
    }
    void Skip(std::size_t n)
    {
        if (Need(n)) at_ += n;
    }
    // Rounds up from the start of the span, so 18 becomes 20 and 20 stays. This can step past the
    // end; the next Need() catches that.
    void AlignDword() { at_ = (at_ + 3) & ~std::size_t{3}; }

private:
    bool Need(std::size_t n)
    {
        // n is compared with the size first, so the subtraction can't wrap below zero.
        if (!ok_ || n > b_.size() || at_ > b_.size() - n) ok_ = false;
        return ok_;
    }
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::u16string PredefinedClass(std::uint16_t ordinal)
{
    switch (ordinal) {
    case 0x0080:
        return u"Button";
    case 0x0081:
        return u"Edit";
    case 0x0082:
        return u"Static";
    case 0x0083:
        return u"ListBox";
    case 0x0084:
        return u"ScrollBar";
    case 0x0085:
        return u"ComboBox";
    default:
        return {};
    }
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<DialogTemplate> {
        if (error) *error = why;
        return std::nullopt;
    };
    Reader r(bytes);
    DialogTemplate t;
    const std::uint16_t version = r.Word();
    const std::uint16_t signature = r.Word();
    const bool extended = version == 1 && signature == kExtendedSignature;
    std::size_t count;
    if (extended) {
        r.Dword();  // help id
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        // The two words already read are the low and high halves of the classic style. The
        // extended style follows it here but precedes it in the extended form.
        t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        t.exStyle = r.Dword();
    }
    count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    if (!r.Ok()) return fail("the dialog template is cut short");
    if (count > kMaxItems) return fail("the dialog template names too many controls");
    r.StringOrOrdinal();  // menu
    r.StringOrOrdinal();  // window class
    t.title = r.String();
    // Without a font block the defaults of DialogTemplate stay: 8 point MS Shell Dlg, weight 400.
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.pointSize = r.Word();
        if (extended) {
            t.weight = r.Word();
            t.italic = r.Byte() != 0;
            r.Byte();  // character set
        }
        t.fontName = r.String();
    }
    if (!r.Ok()) return fail("the dialog template is cut short");
    for (std::size_t i = 0; i < count; ++i) {
        r.AlignDword();
        DialogItemTemplate item;
        if (extended) {
            r.Dword();  // help id
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        // The classic id is 16 bits and is sign-extended, so 0xFFFF gives -1 just as 0xFFFFFFFF
        // does in the extended form.
        item.id = extended ? static_cast<int>(r.Dword()) : static_cast<std::int16_t>(r.Word());
        std::uint16_t classOrdinal = 0;
        item.className = r.StringOrOrdinal(&classOrdinal);
        if (item.className.empty()) item.className = PredefinedClass(classOrdinal);
        // A text given as a number leaves the text empty, and the control's creation data is
        // stepped over without being kept.
        item.text = r.StringOrOrdinal();
        const std::uint16_t extra = r.Word();
        r.Skip(extra);
        if (!r.Ok()) return fail("a control of the dialog template is cut short");
        if (item.className.empty()) return fail("a control of the dialog template has an unknown class");
        t.items.push_back(std::move(item));
    }
    return t;
}

}  // namespace vn::wnd
