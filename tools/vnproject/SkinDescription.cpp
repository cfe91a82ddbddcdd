/*
 * Turns the "skins" member of a project description into a SkinList the caller owns, one SkinInfo
 * per entry with its images and styles. ReadSkinDescriptions walks the list and hands each entry
 * to ReadImage and ReadStyle, which fill the skin before it joins the list. The small helpers
 * above them check kind, range and key names while reading, so a value is used only after its
 * check. A fault found by these checks goes through Fail and ends the whole read with a
 * DescriptionError at the place in the JSON; no partial list is returned.
 */
#include "SkinDescription.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/PathText.h"
#include "gui/SkinList.h"

namespace vnproject {

// The keys named here are kept by hand beside the lists passed to Known: a key added to one has to
// be added to the other, or the help and the reader disagree.
const char* const kSkinsHelp = R"(
Skins, a member of the description beside "settings":
  "skins": [ {                    skins the project carries (panels use the
    "name": TEXT,                  one named "default" unless told otherwise)
    "images": [ FILE | {"path": FILE, "name": NAME, "mask": BOOL}, ... ],
                                   PNG or BMP files, relative to the
                                   description; a BMP's "NAME_mask.bmp" and
                                   the ".txt" description beside the file come
                                   along; stored as PNG under NAME (default:
                                   the file name without extension); "mask":
                                   an eight-bit mask image
    "styles": [ {"name": TEXT, "family": TEXT, "size": N,
                 "color": [R, G, B], "background": [R, G, B],
                 "align": "left" | "centre" | "right",
                 "bold": BOOL, "light": BOOL, "italic": BOOL, "underline": BOOL}, ... ]
  }, ... ]
)";

namespace {

using Kind = JsonValue::Kind;

// Being noreturn, it lets callers test a pointer, call Fail and then dereference the pointer
// without an else branch.
[[noreturn]] void Fail(TextPosition at, const std::string& what)
{
    throw DescriptionError(at, what);
}

// Runs before the keys of an object are looked up, so a misspelt optional key is reported instead
// of being silently replaced by its default. "comment" is accepted in every object checked here,
// which gives authors a place for notes.
void Known(const JsonValue& object, const std::string& what, const std::vector<std::string_view>& keys)
{
    if (object.kind != Kind::Object) Fail(object.at, what + " is an object, not " + object.KindName());
    for (const JsonValue::Member& m : object.members)
        if (m.key != "comment" && std::find(keys.begin(), keys.end(), m.key) == keys.end())
            Fail(m.keyAt, "unknown key \"" + m.key + "\" in " + what);
}

std::string Text(const JsonValue& v, const char* what)
{
    if (v.kind != Kind::String) Fail(v.at, std::string(what) + " is a text, not " + v.KindName());
    return v.text;
}

// An absent key counts as false; a present one has to be a real boolean, so 1 or "true" is
// refused.
bool Flag(const JsonValue& object, const char* key)
{
    const JsonValue* v = object.Find(key);
    if (!v) return false;
    if (v->kind != Kind::Bool) Fail(v->at, std::string("\"") + key + "\" is true or false, not " + v->KindName());
    return v->boolean;
}

int Integer(const JsonValue& v, const char* what, int64_t low, int64_t high)
{
    // The kind and isInteger tests come first, so `integer` is compared only when it holds a
    // value. Both bounds are inclusive, and the callers' ranges fit an int, so the cast below
    // loses nothing.
    if (v.kind != Kind::Number || !v.isInteger || v.integer < low || v.integer > high)
        Fail(v.at,
             std::string(what) + " is a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(v.integer);
}

// [R, G, B] as a Windows colour value (low byte red).
int32_t Colour(const JsonValue& v, const char* what)
{
    if (v.kind != Kind::Array || v.items.size() != 3) Fail(v.at, std::string(what) + " is [R, G, B]");
    const int r = Integer(v.items[0], "a colour's red", 0, 255);
    const int g = Integer(v.items[1], "a colour's green", 0, 255);
    const int b = Integer(v.items[2], "a colour's blue", 0, 255);
    // [255, 128, 0] gives 255 + 128 * 256 + 0 = 33023, or 0x0080FF.
    return r | (g << 8) | (b << 16);
}

// Null means the key is absent, while an empty list gives a pointer to an empty vector; callers
// treat both as nothing to add. The pointer refers into the description, which must outlive its
// use.
const std::vector<JsonValue>* List(const JsonValue& object, const char* key)
{
    const JsonValue* v = object.Find(key);
    if (!v) return nullptr;
    if (v->kind != Kind::Array) Fail(v->at, std::string("\"") + key + "\" is a list, not " + v->KindName());
    return &v->items;
}

void ReadImage(const JsonValue& json, const std::filesystem::path& folder, SkinInfo& skin)
{
    std::string path;
    std::string name;
    bool mask = false;
    // Starts at the whole entry and moves to the "path" value in the object form, so a load
    // failure points at the file name.
    TextPosition at = json.at;
    if (json.kind == Kind::String) {
        path = json.text;
    } else {
        Known(json, "an image", {"path", "name", "mask"});
        const JsonValue* p = json.Find("path");
        if (!p) Fail(json.at, "an image needs \"path\"");
        path = Text(*p, "\"path\"");
        at = p->at;
        if (const JsonValue* n = json.Find("name")) name = Text(*n, "\"name\"");
        mask = Flag(json, "mask");
    }
    // An absolute path replaces the folder, as operator/ does for std::filesystem paths.
    const std::filesystem::path file = folder / std::filesystem::path(path);
    // An empty "name" is treated like a missing one: "art/knob.png" is then stored as "knob".
    if (name.empty()) name = file.stem().string();
    auto* image = new CAnimBitmap(CString::FromUtf8(name), mask ? kSkinMaskImage : kSkinColourImage);
    skin.AddImage(image);
    // A true result from Load means failure; an image that loads without pixels is refused too.
    if (image->Load(CString(file.u16string())) || !image->HoldsPixels())
        Fail(at, "cannot read the image \"" + path + "\"");
}

void ReadStyle(const JsonValue& json, SkinInfo& skin)
{
    Known(json, "a style",
          {"name", "family", "size", "color", "background", "align", "bold", "light", "italic", "underline"});
    const JsonValue* name = json.Find("name");
    if (!name) Fail(json.at, "a style needs \"name\"");
    // A style with only a name stays Arial, size 12. The unique_ptr frees it if a later key is
    // faulty.
    auto style = std::make_unique<SkinFontInfo>(CString::FromUtf8(Text(*name, "\"name\"")), CString(u"Arial"), 12, 0);
    if (const JsonValue* v = json.Find("family")) style->family = CString::FromUtf8(Text(*v, "\"family\""));
    if (const JsonValue* v = json.Find("size")) style->size = Integer(*v, "\"size\"", 1, 1000);
    if (const JsonValue* v = json.Find("color")) style->colour = Colour(*v, "\"color\"");
    if (const JsonValue* v = json.Find("background")) {
        style->backgroundColour = Colour(*v, "\"background\"");
        // Giving a background also clears the transparent bit; without the key, the bits stay as
        // the constructor set them.
        style->styleBits &= ~kStyleTransparent;
    }
    // "left" sets no bit, so it equals leaving the key out; it is still tested, so that other
    // words are refused.
    if (const JsonValue* v = json.Find("align")) {
        const std::string align = Text(*v, "\"align\"");
        if (align == "centre")
            style->styleBits |= kStyleCentred;
        else if (align == "right")
            style->styleBits |= kStyleRight;
        else if (align != "left")
            Fail(v->at, "\"align\" is \"left\", \"centre\" or \"right\"");
    }
    if (Flag(json, "bold")) style->styleBits |= kStyleBold;
    if (Flag(json, "light")) style->styleBits |= kStyleLight;
    if (Flag(json, "italic")) style->styleBits |= kStyleItalic;
    if (Flag(json, "underline")) style->styleBits |= kStyleUnderline;
    skin.AddStyle(std::move(style));
}

}  // namespace

std::unique_ptr<SkinList> ReadSkinDescriptions(const JsonValue* skins, const std::filesystem::path& folder)
{
    // No "skins" key gives a null result, whereas an empty list gives an empty SkinList, so
    // callers can tell the two apart.
    if (!skins) return nullptr;
    if (skins->kind != Kind::Array) Fail(skins->at, "\"skins\" is a list, not " + std::string(skins->KindName()));
    auto list = std::make_unique<SkinList>();
    std::vector<CString> names;
    for (const JsonValue& json : skins->items) {
        Known(json, "a skin", {"name", "images", "styles"});
        const JsonValue* name = json.Find("name");
        if (!name) Fail(json.at, "a skin needs \"name\"");
        const std::string text = Text(*name, "\"name\"");
        const CString wide = CString::FromUtf8(text);
        // Names are compared without regard to case, so "Default" after "default" is a duplicate,
        // reported at the later one. This happens before the skin's images are loaded.
        for (const CString& earlier : names)
            if (earlier.CompareNoCase(wide) == 0) Fail(name->at, "two skins are named \"" + text + "\"");
        names.push_back(wide);
        auto skin = std::make_unique<SkinInfo>(wide, 0, nullptr);
        if (const auto* images = List(json, "images"))
            for (const JsonValue& image : *images) ReadImage(image, folder, *skin);
        if (const auto* styles = List(json, "styles"))
            for (const JsonValue& style : *styles) ReadStyle(style, *skin);
        list->Add(std::move(skin));
    }
    return list;
}

}  // namespace vnproject
