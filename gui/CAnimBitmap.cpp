/*
 * Reads how a skin image is cut into frames and used by a control, from a text description or from
 * the project archive. Description lines are split into tokens and applied one by one to
 * AnimSettings, so a later line overrides an earlier one. Load, Serialize and SetSettings all
 * finish a successful change with HoldInsideImage, which bounds the values by the image. The
 * description has to be read before the image, because it names the transparent pixel that image
 * loading needs.
 */
#include "gui/CAnimBitmap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/NumberConversion.h"
#include "document/PathText.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "platform/text/Utf.h"
#include "platform/win/Files.h"
#include "platform/win/StoredPath.h"

IMPLEMENT_SERIAL(CAnimBitmap, CSkinBitmap, 1)

namespace {

constexpr int32_t kPaddingFrom = 95061;

bool IsSpace(char16_t c)
{
    // Wider than the separators: a tab is skipped after a separator but does not itself end a
    // token.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Tokens of a description line: a token ends at a blank or comma that is
// not its first character; a line (or rest) without one is one token.
std::vector<std::u16string> SplitDescriptionLine(std::u16string_view rest)
{
    std::vector<std::u16string> tokens;
    while (!rest.empty()) {
        // For "padding 1, 2" the tokens are "padding", "1" and "2": the comma ends "1" and the
        // blank after it is skipped.
        const std::size_t at = rest.find_first_of(u" ,");
        // A rest that starts with a separator is kept whole as one token. An indented line
        // therefore becomes a single token, blank included, and matches no key.
        if (at == std::u16string_view::npos || at == 0) {
            tokens.emplace_back(rest);
            break;
        }
        const std::u16string_view token = rest.substr(0, at);
        rest.remove_prefix(at + 1);
        while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
        // A token that starts with a semicolon and is followed by a separator ends the list; it
        // and the rest of the line are dropped.
        if (token.front() == u';') break;
        tokens.emplace_back(token);
    }
    return tokens;
}

int Number(const std::u16string& text)
{
    return StringToInt(CString(text), 10);
}

int MouseResponseOf(char16_t letter, int current)
{
    // Only the first letter of the word counts, so "horizontal" is read as h. Other letters keep
    // the current response.
    switch (letter) {
    case u'v':
    case u't':
        return kMouseVertical;
    case u'h':
    case u'f':
        return kMouseHorizontal;
    case u'c':
        return kMouseClick;
    case u'r':
        return kMouseRotary;
    case u's':
        return kMouseStep;
    default:
        return current;
    }
}

int TypeOf(const std::u16string& word, int current)
{
    if (word == u"slider") return kAnimSlider;
    if (word == u"knob" || word == u"animated") return kAnimKnob;
    if (word == u"button") return kAnimButton;
    if (word == u"bargraph") return kAnimBarGraph;
    // An unknown word leaves the type as it was.
    return current;
}

}  // namespace

void ApplyAnimDescriptionLine(std::u16string_view line, AnimSettings& s)
{
    // Text-mode reading drops the carriage return of a line end.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    const std::vector<std::u16string> t = SplitDescriptionLine(line);
    if (t.empty()) return;
    const std::u16string& key = t.front();
    const std::size_t values = t.size() - 1;
    // Value i is token i + 1, since token 0 is the key. There is no range check here, so each
    // branch must test the number of values first.
    auto v = [&](std::size_t i) { return Number(t[i + 1]); };
    if (key == u"type" && values >= 1) {
        s.type = TypeOf(t[1], s.type);
    } else if (key == u"frame_size" && values >= 2) {
        s.frame_width = v(0);
        s.frame_height = v(1);
        // Tells Load to cut the image into frames instead of taking it as a single one.
        s.frame_size_given = true;
    } else if (key == u"padding" && values >= 4) {
        // The text gives top, bottom, left, right, while the archive stores left, right, top,
        // bottom.
        s.padding_top = v(0);
        s.padding_bottom = v(1);
        s.padding_left = v(2);
        s.padding_right = v(3);
    } else if (key == u"handle_rect" && values >= 4) {
        s.handle_rect = CRect(v(0), v(1), v(2), v(3));
    } else if ((key == u"handle_range" || key == u"segment") && values >= 1) {
        s.range_start = v(0);
        // With a single value only the start changes, and the end keeps its earlier value.
        if (values >= 2) s.range_end = v(1);
    } else if ((key == u"orientation" || key == u"tiled" || key == u"mouse_response") && values >= 1) {
        // Tokens are never empty, so taking the first letter is valid.
        s.mouse_response = MouseResponseOf(t[1].front(), s.mouse_response);
    } else if ((key == u"line_end_length" || key == u"segment_count") && values >= 1) {
        s.segment_count = v(0);
    } else if (key == u"transparent_pixel" && values >= 1) {
        s.transparent_x = v(0);
        if (values >= 2) s.transparent_y = v(1);
    }
}

bool ReadAnimDescription(const CString& path, AnimSettings& settings)
{
    const auto bytes = vn::win::ReadWholeFile(vn::win::ToOsPath(path.view()));
    if (!bytes) return false;
    const std::u16string text =
        vn::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // A view into the decoded text, which has to live until the loop ends.
    std::u16string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\n');
        ApplyAnimDescriptionLine(rest.substr(0, end), settings);
        // A last line without a line feed has been applied by now.
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

bool CAnimBitmap::Load(const CString& path)
{
    // The result is ignored because the description is optional: without one the settings stay as
    // they are and the image becomes one frame.
    ReadAnimDescription(RemoveExtension(path) + CString(u".txt"), settings_);
    // True means failure here too, and returns before any frame is derived.
    if (CSkinBitmap::Load(path, settings_.transparent_x, settings_.transparent_y)) return true;
    if (settings_.frame_size_given) {
        settings_.frame_width = std::min(settings_.frame_width, Width());
        settings_.frame_height = std::min(settings_.frame_height, Height());
        // An image 640 high with frames of 64 gives 640 / 64 - 1 = 9, so ten frames. Rows left
        // over at the bottom make no frame: a height of 650 also gives 9.
        settings_.last_frame = settings_.frame_height < 1 ? 0 : Height() / settings_.frame_height - 1;
    } else {
        settings_.frame_width = Width();
        settings_.frame_height = Height();
        settings_.last_frame = 0;
    }
    HoldInsideImage();
    return false;
}

void CAnimBitmap::Serialize(CArchive& ar)
{
    CSkinBitmap::Serialize(ar);
    AnimSettings& s = settings_;
    if (ar.IsStoring()) {
        // The order is the file format: the reading side below takes the same twelve values by
        // position, so a change here needs the same change there.
        ar << int32_t{s.segment_count} << int32_t{s.mouse_response} << int32_t{s.range_end} << int32_t{s.range_start};
        ar << int32_t{s.handle_rect.left} << int32_t{s.handle_rect.top} << int32_t{s.handle_rect.right}
           << int32_t{s.handle_rect.bottom};
        ar << int32_t{s.frame_width} << int32_t{s.frame_height} << int32_t{s.last_frame} << int32_t{s.type};
        ar << int32_t{s.padding_left} << int32_t{s.padding_right} << int32_t{s.padding_top}
           << int32_t{s.padding_bottom};
        return;
    }
    int32_t f[12] = {};
    for (int32_t& value : f) ar >> value;
    s.segment_count = f[0];
    s.mouse_response = f[1];
    s.range_end = f[2];
    s.range_start = f[3];
    s.handle_rect = CRect(f[4], f[5], f[6], f[7]);
    s.frame_width = f[8];
    s.frame_height = f[9];
    s.last_frame = f[10];
    s.type = f[11];
    // An older archive ends these settings after twelve values. Reading four more would consume
    // the data that follows, so the padding is zeroed instead.
    if (GetProjectFileVersion() >= kPaddingFrom) {
        int32_t padding[4] = {};
        for (int32_t& value : padding) ar >> value;
        s.padding_left = padding[0];
        s.padding_right = padding[1];
        s.padding_top = padding[2];
        s.padding_bottom = padding[3];
    } else {
        s.padding_left = s.padding_right = s.padding_top = s.padding_bottom = 0;
    }
    HoldInsideImage();
}

void CAnimBitmap::SetSettings(const AnimSettings& settings)
{
    settings_ = settings;
    HoldInsideImage();
}

void CAnimBitmap::HoldInsideImage()
{
    AnimSettings& s = settings_;
    // Padding is bounded before the pixel check, so its limit applies even when no image is
    // loaded.
    for (int* padding : {&s.padding_left, &s.padding_right, &s.padding_top, &s.padding_bottom})
        *padding = std::clamp(*padding, 0, kMaxPadding);
    if (!HoldsPixels()) return;
    // The frame size comes first because the limit of the last frame is computed from it. With the
    // height held to the image, the division gives at least 1 and the limit never drops below 0.
    s.frame_width = std::clamp(s.frame_width, 0, Width());
    s.frame_height = std::clamp(s.frame_height, 0, Height());
    const int most = s.frame_height < 1 ? 0 : Height() / s.frame_height - 1;
    s.last_frame = std::clamp(s.last_frame, 0, most);
    CRect& h = s.handle_rect;
    // Left is bounded before right, and top before bottom, since each serves as the lower limit of
    // the other. In an image 40 wide, left 50 and right 10 both become 40, an empty rectangle.
    h.left = std::clamp(h.left, 0, Width());
    h.right = std::clamp(h.right, h.left, Width());
    h.top = std::clamp(h.top, 0, Height());
    h.bottom = std::clamp(h.bottom, h.top, Height());
}

CSize CAnimBitmap::GetCellSize() const
{
    const AnimSettings& s = settings_;
    // A frame 64 wide with 2 pixels of padding on each side gives a cell 68 wide. The padding
    // limit keeps the addition to at most 32768 per direction.
    return CSize(s.frame_width + s.padding_left + s.padding_right, s.frame_height + s.padding_top + s.padding_bottom);
}
