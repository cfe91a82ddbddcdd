// The lenient recursive XML parser: elements, attributes, processing
// instructions, comments and CDATA sections.
#include <string>

#include "registry/XmlEntityTable.h"
#include "registry/XmlNode.h"
#include "registry/XmlText.h"

namespace {

// The terminating zero of text matches no prefix character, so a text shorter than the prefix
// fails inside its own buffer.
bool StartsWith(const char16_t* text, std::u16string_view prefix)
{
    for (char16_t c : prefix) {
        if (*text != c) return false;
        ++text;
    }
    return true;
}

// Finds the pattern outside escapes. An escape character is passed over together with the one
// after it, so an escaped pattern start does not match; escape 0 turns this off, as Section does.
// A text that ends in a lone escape gives null.
const char16_t* FindText(const char16_t* text, std::u16string_view pattern, char16_t escape)
{
    for (; *text; ++text) {
        if (escape && *text == escape) {
            if (!text[1]) return nullptr;
            ++text;
            continue;
        }
        if (StartsWith(text, pattern)) return text;
    }
    return nullptr;
}

// The first "%s" becomes a and each later one becomes b; a percent sign before another character
// is copied. For example "<%s></%s>" with "x" and "y" gives "<x></y>".
std::u16string Formatted(std::u16string_view format, std::u16string_view a, std::u16string_view b = {})
{
    std::u16string out;
    bool first = true;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            out += first ? a : b;
            first = false;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Trimming and unescaping come first and entities are decoded afterwards, so a character that
// comes out of an entity is neither trimmed nor taken for an escape.
void SetValue(const char16_t* from, const char16_t* to, std::u16string& target, const XmlParseInfo& parse)
{
    XmlSetString(from, to, target, parse.trim_value, parse.escape);
    if (parse.decode_entities && parse.entities && from < to) target = parse.entities->Decode(target);
}

// The text from `from` to the next '<', a backslash skipping the character
// after it (never the end); null when no '<' follows.
const char16_t* TextEnd(const char16_t* from)
{
    for (const char16_t* p = from; *p; ++p) {
        if (*p == u'\\') {
            if (!p[1]) return nullptr;
            ++p;
            continue;
        }
        if (*p == u'<') return p;
    }
    return nullptr;
}

}  // namespace

// A recursive-descent reader over a zero-terminated text. Its steps return the position where
// reading goes on, or null to stop the whole parse. The parse info is held by reference: it
// supplies the options, receives the errors and must outlive the parser.
class XmlParser {
public:
    explicit XmlParser(XmlParseInfo& parse) : parse_(parse) {}

    const char16_t* Element(XmlNode& node, const char16_t* text, int depth);
    const char16_t* OtherNodes(XmlNode& node, const char16_t* text, bool& belongs_to_parent);

private:
    const char16_t* Attributes(XmlNode& node, const char16_t* text, const char16_t* end);
    const char16_t* ProcessingInstruction(XmlNode& node, const char16_t* text);
    const char16_t* Section(XmlNode& node, const char16_t* text, std::u16string_view open, std::u16string_view close,
                            int32_t type, std::u16string_view name);

    XmlParseInfo& parse_;
};

// Reads attributes up to a '>' or '/', which is left for the caller, or up to end when that is
// given (a processing instruction). A name without '=' is kept with an empty value: in "a b=1" the
// attribute a is empty and b is "1".
const char16_t* XmlParser::Attributes(XmlNode& node, const char16_t* text, const char16_t* end)
{
    while (true) {
        text = XmlSkipSpace(text);
        // The search for a closing quote is not limited by end, so a value may have carried text
        // beyond it; hence >= and not ==.
        if (end && text >= end) return end;
        if (*text == u'>' || *text == u'/') return text;
        const char16_t* name_end = XmlFindCharOf(text, u" =");
        // At the terminating zero the search finds nothing, so an unclosed tag ends here with an
        // error and the loop cannot run on.
        if (!name_end || (end && name_end > end)) {
            parse_.SetError(XML_ERROR_ATTRIBUTE, Formatted(u"<%s> attribute has error ", node.name), text);
            return nullptr;
        }
        XmlAttribute* attribute =
            node.AddAttribute(std::u16string_view(text, static_cast<size_t>(name_end - text)), {});
        text = XmlSkipSpace(name_end);
        if (*text != u'=') continue;
        text = XmlSkipSpace(text + 1);
        const char16_t* value_end = nullptr;
        if (*text == u'"' || *text == u'\'') {
            const char16_t quote = *text++;
            // The search gives the terminating position and not null when the quote is missing, so
            // value_end can be read below. A backslash hides a quote: "a\"b" ends at the last one.
            value_end = XmlFindChar(text, quote, u'\\');
        } else {
            value_end = XmlFindCharOfEscaped(text, u" >", u'\\');
        }
        SetValue(text, value_end, attribute->value, parse_);
        // The text ran out inside the value. The part read so far stays on the attribute.
        if (!*value_end) return nullptr;
        // A closing quote is stepped over, but the space or '>' that ends an unquoted value is
        // kept, because the loop has to see the '>'.
        text = (*value_end == u'"' || *value_end == u'\'') ? value_end + 1 : value_end;
    }
}

// Records the instruction in the document's list, whatever element it stands in, and returns the
// position after "?>". A node without a document has the instruction skipped. LoadDocument appends
// the root only after Element returns, so instructions ahead of the root come before it in the
// list.
const char16_t* XmlParser::ProcessingInstruction(XmlNode& node, const char16_t* text)
{
    // The end is looked for after the "<?": in "<?>" the two overlap.
    const char16_t* end = FindText(text + 2, u"?>", parse_.escape);
    if (!end) return nullptr;
    if (node.document) {
        auto pi = std::make_unique<XmlNode>();
        pi->type = XML_PROCESSING_INSTRUCTION;
        pi->parent = &node;
        const char16_t* name_from = text + 2;
        const char16_t* name_end = XmlFindCharOf(name_from, u" ?>");
        if (!name_end || name_end > end) name_end = end;
        pi->name.assign(name_from, name_end);
        XmlNode* document = node.document;
        // Attribute errors of an instruction are recorded but do not stop
        // the element it precedes.
        Attributes(*pi, name_end, end);
        document->children_.push_back(std::move(pi));
        document->children_.back()->document = document;
    }
    return end + 2;
}

// Stores the characters between open and close as they stand: no trimming, unescaping or entity
// decoding takes place. Without an owner the section is skipped, and without its closing mark the
// result is null.
const char16_t* XmlParser::Section(XmlNode& node, const char16_t* text, std::u16string_view open,
                                   std::u16string_view close, int32_t type, std::u16string_view name)
{
    const char16_t* from = text + open.size();
    const char16_t* end = FindText(from, close, 0);
    if (!end) return nullptr;
    // The node passed in is the element still being looked for, so the section is its sibling and
    // goes to its parent.
    XmlNode* owner = node.parent ? node.parent : node.document;
    if (owner) {
        XmlNode* section = owner->AddChild(name, std::u16string_view(from, static_cast<size_t>(end - from)));
        section->type = type;
    }
    return end + close.size();
}

// Reads instructions, comments and CDATA sections until something else follows, and returns that
// position.
const char16_t* XmlParser::OtherNodes(XmlNode& node, const char16_t* text, bool& belongs_to_parent)
{
    belongs_to_parent = false;
    while (true) {
        text = XmlSkipSpace(text);
        const char16_t* next = nullptr;
        bool section = false;
        if (XmlCompareNoCase(text, u"<?", 2, 0) == 0) {
            next = ProcessingInstruction(node, text);
        } else if (StartsWith(text, u"<!--")) {
            next = Section(node, text, u"<!--", u"-->", XML_COMMENT, u"#COMMENT");
            section = true;
        } else if (StartsWith(text, u"<![CDATA[")) {
            next = Section(node, text, u"<![CDATA[", u"]]>", XML_CDATA, u"#CDATA");
            section = true;
        } else {
            return text;
        }
        if (!next) return nullptr;
        text = next;
        // Inside an element, a section may be followed by that element's text or closing tag, so
        // control returns to the parent's loop in Element. Directly under the document the search
        // for the element goes on.
        if (section && node.parent && node.parent->type != XML_DOCUMENT) {
            belongs_to_parent = true;
            return text;
        }
    }
}

// Reads one element in the order tag name, attributes, text, children, closing tag. A result that
// points at "</" with the node's name still empty tells the calling Element that there was no
// further child and that the closing tag is its own to check.
const char16_t* XmlParser::Element(XmlNode& node, const char16_t* text, int depth)
{
    node.Clear();
    // Element calls itself for each nesting level, so this limit also bounds the stack.
    if (depth > kXmlMaxDepth) {
        parse_.SetError(XML_ERROR_NOT_WELL_FORMED,
                        u"Elements are nested deeper than " + std::u16string(u"256") + u" levels.", text);
        return nullptr;
    }
    const char16_t* p = XmlFindCharOf(text, u"<");
    if (!p) return nullptr;
    if (StartsWith(p, u"</")) return p;
    bool belongs_to_parent = false;
    p = OtherNodes(node, p, belongs_to_parent);
    if (!p) return nullptr;
    if (belongs_to_parent) return p;
    p = XmlFindCharOf(p, u"<");
    if (!p) return nullptr;
    if (StartsWith(p, u"</")) return p;

    const char16_t* name_from = p + 1;
    const char16_t* name_end = XmlFindCharOf(name_from, u" />\t\r\n");
    if (!name_end) name_end = name_from + std::char_traits<char16_t>::length(name_from);
    node.name.assign(name_from, name_end);
    p = Attributes(node, name_end, nullptr);
    if (!p) return nullptr;
    if (*p == u'/') {
        if (p[1] == u'>') return p + 2;
        parse_.SetError(XML_ERROR_NOT_CLOSED, u"Element must be closed.", p + 1);
        return nullptr;
    }
    ++p;  // '>'
    // Takes the text up to the next '<' as the node's value. A closing tag must still follow, so
    // no '<' at all is an error.
    const auto take_text = [&](std::u16string_view format) -> bool {
        const char16_t* end = TextEnd(p);
        if (!end) {
            parse_.SetError(XML_ERROR_END_TAG_MISSING, Formatted(format, node.name, node.name), p);
            return false;
        }
        SetValue(p, end, node.value, parse_);
        p = end;
        return true;
    };
    if (XmlIsBlank(node.value) && !take_text(u"%s must be closed with </%s>")) return nullptr;

    while (*p) {
        auto child = std::make_unique<XmlNode>();
        child->parent = &node;
        child->document = node.document;
        child->type = node.type;
        const char16_t* after = Element(*child, p, depth + 1);
        // A child without a name stands for a round that met only a section or a closing tag. A
        // named one is kept even when its own parsing failed, so the tree shows how far reading
        // came.
        if (!child->name.empty()) node.children_.push_back(std::move(child));
        if (!after) return nullptr;
        // The same round may have read a child: in "<a><b></b></a>" the child b ends right at
        // "</a>", which is checked here.
        if (StartsWith(after, u"</")) {
            const char16_t* tag = XmlSkipSpace(after + 2);
            const char16_t* tag_end = XmlFindCharOf(tag, u" >");
            if (!tag_end) {
                parse_.SetError(XML_ERROR_END_TAG_MISSING, Formatted(u"it must be closed with </%s>", node.name), tag);
                return nullptr;
            }
            const std::u16string_view tag_name(tag, static_cast<size_t>(tag_end - tag));
            if (tag_name == node.name) return tag_end + 1;
            // With force_parse a foreign closing tag is passed over and the element stays open:
            // "<a></b></a>" closes at "</a>".
            if (!parse_.force_parse) {
                parse_.SetError(XML_ERROR_NOT_WELL_FORMED,
                                Formatted(u"'<%s> ... </%s>' is not wel-formed.", node.name, tag_name), tag);
                return nullptr;
            }
            p = tag_end + 1;
            continue;
        }
        // Each round reads something; a round that does not would never end.
        if (after <= p) return nullptr;
        p = after;
        // Later text is used only while the value is blank: "<a><b/>x</a>" gives "x", while
        // "<a>x<b/>y</a>" keeps "x".
        if (XmlIsBlank(node.value) && *p != u'<' && *p && !take_text(u"it must be closed with </%s>")) return nullptr;
    }
    return p;
}

const char16_t* ParseXml(XmlNode& node, const char16_t* text, XmlParseInfo& parse)
{
    if (!text) return nullptr;
    return XmlParser(parse).Element(node, text, 0);
}

// Options come from the argument, then from the document's own, then from the defaults. On failure
// the root is dropped, but instructions and sections already read stay in the list.
const char16_t* XmlNode::LoadDocument(const char16_t* text, XmlParseInfo* parse)
{
    if (!text) return nullptr;
    XmlParseInfo fallback = XmlDefaultParseInfo();
    XmlParseInfo& info = parse ? *parse : (document_parse_ ? *document_parse_ : fallback);
    XmlParser parser(info);
    auto element = std::make_unique<XmlNode>();
    element->parent = this;
    element->document = this;
    const char16_t* after = parser.Element(*element, text, 0);
    if (!after) return nullptr;
    children_.push_back(std::move(element));
    bool unused = false;
    // The root is passed as the node, so comments after it go to its parent, the document. If this
    // tail cannot be read, the position after the root is returned.
    const char16_t* rest = parser.OtherNodes(*children_.back(), after, unused);
    return rest ? rest : after;
}
