#pragma once
// A JSON text read with nlohmann-json's event parser into a tree in which
// every value and every object key knows the line and column where it
// starts, so that a description's errors can point into the text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vnproject {

// 1-based; column counts characters (UTF-8 sequences), not bytes.
struct TextPosition {
    int line = 0;
    int column = 0;
};

// A fault in a description, with the place it was found (line 0: the file
// as a whole).
class DescriptionError : public std::runtime_error {
public:
    DescriptionError(TextPosition at, const std::string& what) : std::runtime_error(what), at_(at) {}
    TextPosition At() const { return at_; }

private:
    TextPosition at_;
};

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    struct Member;

    Kind kind = Kind::Null;
    TextPosition at;
    bool boolean = false;
    double number = 0.0;
    bool isInteger = false;        // written without fraction or exponent, within int64
    int64_t integer = 0;           // when isInteger
    std::string text;              // a string's value
    std::vector<JsonValue> items;  // Array
    std::vector<Member> members;   // Object, in text order

    // The member of that key, or null.
    const JsonValue* Find(std::string_view key) const;
    // What the kind is called in messages ("a string", "an object", ...).
    const char* KindName() const;
};

struct JsonValue::Member {
    std::string key;
    TextPosition keyAt;
    JsonValue value;
};

// Nesting deeper than this is refused rather than followed.
inline constexpr int kMaxJsonDepth = 64;

// Parses the whole text. Syntax errors, a key given twice in one object and
// nesting beyond kMaxJsonDepth throw DescriptionError.
JsonValue ReadJson(std::string_view text);

}  // namespace vnproject
