/*
 * Turns a JSON text into a tree of values that know the line and column where they start. The
 * parser library reports events without positions, so the text is fed to it through an iterator
 * that notes the offset of the last solid character taken, and the builder walks back from there
 * to the start of the token. Iterator and builder share that one offset, which must outlive both.
 * Open objects and arrays wait on a stack; a finished value goes into the one on top, or becomes
 * the root when the stack is empty. Faults leave as exceptions.
 */
#include "JsonTree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vnproject {

namespace {

// The parser reads its input one character at a time through this
// iterator, which remembers the last character that is not white space: at
// each parser event that is the last character of the token just read (a
// number's one character of look-ahead is stepped over below).
class TrackingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Forward iterators must be default constructible. One made this way has no text and nowhere
    // to note an offset, so it must not be read or advanced.
    TrackingIterator() = default;
    TrackingIterator(const char* at, std::ptrdiff_t* lastSolid, const char* begin)
        : at_(at), lastSolid_(lastSolid), begin_(begin)
    {}

    reference operator*() const { return *at_; }
    TrackingIterator& operator++()
    {
        const char c = *at_;
        // The offset is noted when a character is stepped past. The parser copies the iterator
        // freely, so the offset lives outside it and every copy writes to the same place.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') *lastSolid_ = at_ - begin_;
        ++at_;
        return *this;
    }
    TrackingIterator operator++(int)
    {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_ = nullptr;
    std::ptrdiff_t* lastSolid_ = nullptr;
    const char* begin_ = nullptr;
};

// Tells which characters can occur in a number, not whether they form one. The letter e also
// occurs in words, so a caller must know that it stands in a number or accept both.
bool IsNumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Builds the tree from the parser's events; positions come from the
// tracking iterator and the text itself.
class TreeBuilder {
public:
    using json = nlohmann::json;

    TreeBuilder(std::string_view text, const std::ptrdiff_t* lastSolid) : text_(text), lastSolid_(lastSolid)
    {
        lineStarts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts_.push_back(i + 1);
    }

    bool null() { return Add(Primitive(JsonValue::Kind::Null, WordStart())); }
    bool boolean(bool value)
    {
        JsonValue v = Primitive(JsonValue::Kind::Bool, WordStart());
        v.boolean = value;
        return Add(std::move(v));
    }
    bool number_integer(json::number_integer_t value) { return Integer(static_cast<int64_t>(value)); }
    bool number_unsigned(json::number_unsigned_t value)
    {
        // Whole numbers without a minus sign arrive as unsigned. Up to 9223372036854775807 they
        // stay integers; from 9223372036854775808 on only the double is kept and isInteger stays
        // false.
        const bool fits = value <= static_cast<json::number_unsigned_t>(INT64_MAX);
        if (fits) return Integer(static_cast<int64_t>(value));
        JsonValue v = Primitive(JsonValue::Kind::Number, NumberStart());
        v.number = static_cast<double>(value);
        return Add(std::move(v));
    }
    bool number_float(json::number_float_t value, const json::string_t&)
    {
        JsonValue v = Primitive(JsonValue::Kind::Number, NumberStart());
        v.number = value;
        return Add(std::move(v));
    }
    bool string(json::string_t& value)
    {
        JsonValue v = Primitive(JsonValue::Kind::String, StringStart());
        v.text = std::move(value);
        return Add(std::move(v));
    }
    bool binary(json::binary_t&) { return Add(Primitive(JsonValue::Kind::Null, Solid())); }

    bool start_object(std::size_t) { return Open(JsonValue::Kind::Object); }
    bool start_array(std::size_t) { return Open(JsonValue::Kind::Array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(json::string_t& name)
    {
        // The earlier members of the object are complete when a key arrives, so a search through
        // them finds a repeated key. The position is taken first because both the error and the
        // pending key need it.
        const TextPosition at = At(StringStart());
        JsonValue& object = stack_.back();
        for (const JsonValue::Member& m : object.members)
            if (m.key == name)
                throw DescriptionError(at, "the key \"" + name + "\" is given twice in this object (line " +
                                               std::to_string(m.keyAt.line) + ")");
        pendingKey_ = std::move(name);
        pendingKeyAt_ = at;
        return true;
    }

    // The parser stops at the character that does not fit: the fault is
    // shown at the start of the token that holds it.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // The parser's own text carries its position first; keep what follows.
        std::string what = error.what();
        if (const size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        size_t offset = Solid();
        if (offset < text_.size()) {
            const auto isWord = [](char c) { return IsNumberCharacter(c) || (c >= 'a' && c <= 'z'); };
            if (text_[offset] == '"' && offset > 0)
                offset = StringStart();
            else if (isWord(text_[offset]))
                while (offset > 0 && isWord(text_[offset - 1])) --offset;
        }
        throw DescriptionError(At(offset), "JSON " + what);
    }

    // Moves the tree out, so it is called once, after a parse that did not throw.
    JsonValue Take() { return std::move(root_); }

private:
    size_t Solid() const { return *lastSolid_ >= 0 ? static_cast<size_t>(*lastSolid_) : 0; }

    // Start of a literal (true, false, null) that ends at the last solid character.
    size_t WordStart() const
    {
        // In [true] the last solid character is the e at offset 4, and the walk back stops at
        // offset 1 because a bracket is no letter.
        size_t i = Solid();
        while (i > 0 && text_[i - 1] >= 'a' && text_[i - 1] <= 'z') --i;
        return i;
    }

    // A number is followed by one character of look-ahead, which may be ","
    // or a closing bracket.
    size_t NumberStart() const
    {
        // In [12, 3] the comma at offset 3 is noted when 12 is reported: one step back reaches the
        // 2, another the 1 at offset 1. White space after a number is not noted, so then the
        // offset already is the last digit.
        size_t i = Solid();
        if (i > 0 && !IsNumberCharacter(text_[i])) --i;
        while (i > 0 && IsNumberCharacter(text_[i - 1])) --i;
        return i;
    }

    // The opening quote of the string whose closing quote is the last solid
    // character: the nearest quote before it not escaped by a backslash.
    size_t StringStart() const
    {
        size_t i = Solid();
        while (i > 0) {
            --i;
            if (text_[i] != '"') continue;
            // An odd run of backslashes escapes the quote; an even run is made of escaped
            // backslashes and leaves it a real one.
            size_t slashes = 0;
            while (i >= slashes + 1 && text_[i - slashes - 1] == '\\') ++slashes;
            if (slashes % 2 == 0) return i;
        }
        return 0;
    }

    TextPosition At(size_t offset) const
    {
        const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        const size_t line = static_cast<size_t>(next - lineStarts_.begin());
        const size_t start = lineStarts_[line - 1];
        int column = 1;
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter
        // moves the column by one.
        for (size_t i = start; i < offset && i < text_.size(); ++i)
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
        return {static_cast<int>(line), column};
    }

    JsonValue Primitive(JsonValue::Kind kind, size_t start) const
    {
        JsonValue v;
        v.kind = kind;
        v.at = At(start);
        return v;
    }

    bool Integer(int64_t value)
    {
        JsonValue v = Primitive(JsonValue::Kind::Number, NumberStart());
        v.isInteger = true;
        v.integer = value;
        v.number = static_cast<double>(value);
        return Add(std::move(v));
    }

    bool Open(JsonValue::Kind kind)
    {
        // The opening bracket is itself the last solid character. The depth is tested before the
        // push, so 64 open levels pass and the 65th is refused.
        JsonValue v = Primitive(kind, Solid());
        if (stack_.size() >= static_cast<size_t>(kMaxJsonDepth))
            throw DescriptionError(v.at, "JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
        // Keys inside the new object overwrite the pending key, so it is saved here and brought
        // back by Close. In {"a": {"b": 1}} the key a waits in keys_ while b is used.
        keys_.push_back({pendingKey_, pendingKeyAt_});
        stack_.push_back(std::move(v));
        return true;
    }

    bool Close()
    {
        JsonValue done = std::move(stack_.back());
        stack_.pop_back();
        auto [key, keyAt] = std::move(keys_.back());
        keys_.pop_back();
        pendingKey_ = std::move(key);
        pendingKeyAt_ = keyAt;
        return Add(std::move(done));
    }

    bool Add(JsonValue value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            return true;
        }
        JsonValue& parent = stack_.back();
        // Only Open pushes onto the stack, so a parent that is no array is an object, and the
        // pending key belongs to this value.
        if (parent.kind == JsonValue::Kind::Array)
            parent.items.push_back(std::move(value));
        else
            parent.members.push_back({std::move(pendingKey_), pendingKeyAt_, std::move(value)});
        return true;
    }

    std::string_view text_;
    const std::ptrdiff_t* lastSolid_;
    std::vector<size_t> lineStarts_;
    std::vector<JsonValue> stack_;
    std::vector<std::pair<std::string, TextPosition>> keys_;  // the key each open object or array sits under
    std::string pendingKey_;
    TextPosition pendingKeyAt_;
    JsonValue root_;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const
{
    // ReadJson refuses repeated keys, so the first match is the only one. Values that are not
    // objects have no members and give null.
    for (const Member& m : members)
        if (m.key == key) return &m.value;
    return nullptr;
}

const char* JsonValue::KindName() const
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "a boolean";
    case Kind::Number:
        return "a number";
    case Kind::String:
        return "a string";
    case Kind::Array:
        return "a list";
    case Kind::Object:
        return "an object";
    }
    return "a value";
}

JsonValue ReadJson(std::string_view text)
{
    std::ptrdiff_t lastSolid = -1;
    TreeBuilder builder(text, &lastSolid);
    const TrackingIterator first(text.data(), &lastSolid, text.data());
    const TrackingIterator last(text.data() + text.size(), &lastSolid, text.data());
    // The result is not looked at: the builder's handlers return true or throw, and a syntax error
    // throws from parse_error.
    nlohmann::json::sax_parse(first, last, &builder);
    return builder.Take();
}

}  // namespace vnproject
