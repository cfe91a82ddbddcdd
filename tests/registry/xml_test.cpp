// The XML reader and writer: documents against the trees they give, the
// first error of malformed text, writing a tree back, and damaged input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/text/CString.h"
#include "registry/XmlEntityTable.h"
#include "registry/XmlNode.h"

namespace {

// The reader works on UTF-16, while the cases are written as plain literals; this converts on the
// way in and N() on the way out.
std::u16string W(std::string_view utf8)
{
    return CString::FromUtf8(utf8).str();
}

std::string N(const std::u16string& wide)
{
    return CString(wide).ToUtf8();
}

// A tree in one line: "?" marks a processing instruction; attributes in [],
// the value in {}, children in ().
std::string Dump(const XmlNode& node)
{
    std::string out;
    // Only processing instructions need a mark. Comments and CDATA sections already show by their
    // node names, #COMMENT and #CDATA.
    if (node.type == XML_PROCESSING_INSTRUCTION) out += "?";
    out += N(node.name);
    // Parts that are missing leave out their brackets too: <a x=1>t</a> gives a[x=1]{t}, and <a/>
    // gives just a. An empty value therefore looks the same as none.
    if (node.GetAttributeCount() > 0) {
        out += "[";
        for (int i = 0; i < node.GetAttributeCount(); ++i) {
            const XmlAttribute* a = node.GetAttributeAt(i);
            if (i) out += ",";
            out += N(a->name) + "=" + N(a->value);
        }
        out += "]";
    }
    // The value comes before the children wherever it stood in the text, so a{two}(b) does not
    // tell whether "two" came before or after <b/>.
    if (!node.value.empty()) {
        out += "{";
        out += N(node.value);
        out += "}";
    }
    if (node.GetChildCount() > 0) {
        out += "(";
        for (int i = 0; i < node.GetChildCount(); ++i) {
            if (i) out += ",";
            out += Dump(*node.GetChildAt(i));
        }
        out += ")";
    }
    return out;
}

// Keeps the text together with the result, because end and info.error_position point into it.
// Tests turn them into offsets by subtracting text.c_str(), so the text must stay unchanged while
// they are in use.
struct Parsed {
    std::unique_ptr<XmlNode> document = XmlNode::MakeDocument();
    XmlParseInfo info = XmlDefaultParseInfo();
    std::u16string text;
    const char16_t* end = nullptr;

    explicit Parsed(std::u16string source, bool force = false) : text(std::move(source))
    {
        // Must be set before loading. It lets the parser go on past an end tag that does not
        // match, which is otherwise an error that makes end null.
        info.force_parse = force;
        end = document->LoadDocument(text.c_str(), &info);
    }
    // The document's children, which is where a tree lands.
    std::string Tree() const
    {
        std::string out;
        for (int i = 0; i < document->GetChildCount(); ++i) {
            if (i) out += ",";
            out += Dump(*document->GetChildAt(i));
        }
        return out;
    }
};

struct TreeCase {
    const char* name;
    const char* text;
    bool force;
    const char* tree;
};

// A row runs through both tests below, so new text must also survive being written and read again.
// Names must still differ once everything but letters and digits is removed from them.
const TreeCase kTrees[] = {
    {"nesting", "<a><b><c/></b><d/></a>", false, "a(b(c),d)"},
    {"attributes, quoted and not", "<a x=1 y='2 3' z=\"4\" w=5>t</a>", false, "a[x=1,y=2 3,z=4,w=5]{t}"},
    {"unquoted value ends at >", "<a x=1>t</a>", false, "a[x=1]{t}"},
    {"the five entities", "<a q=\"&quot;&apos;\">&amp;&lt;&gt;</a>", false, "a[q=\"']{&<>}"},
    {"numeric references stay text", "<a>&#65;&#x42;</a>", false, "a{&#65;&#x42;}"},
    {"comments: the document's and the element's", "<!--top--><a><!--in--><b/></a>", false,
     "#COMMENT{top},a(#COMMENT{in},b)"},
    {"CDATA is kept as it stands", "<a><![CDATA[<x>&amp;]]></a>", false, "a(#CDATA{<x>&amp;})"},
    {"processing instruction", "<?xml version=\"1.0\"?><a/>", false, "?xml[version=1.0],a"},
    {"text, child, text keeps the first text", "<a>one<b/>two</a>", false, "a{one}(b)"},
    {"text after a child when there was none before", "<a><b/>two</a>", false, "a{two}(b)"},
    {"white space is a value, later text replaces it", "<a>\n <b/>x</a>", false, "a{x}(b)"},
    {"end tag of another element, forced", "<a><b></c></b></a>", true, "a(b)"},
    {"empty element", "<a/>", false, "a"},
    {"markup after the element", "<a/> <!--after-->", false, "a,#COMMENT{after}"},
};

class XmlTrees : public testing::TestWithParam<TreeCase> {};

TEST_P(XmlTrees, GiveTheirTree)
{
    const TreeCase& c = GetParam();
    Parsed p(W(c.text), c.force);
    ASSERT_NE(p.end, nullptr) << N(p.info.error_text);
    EXPECT_EQ(p.Tree(), c.tree);
    // Holds for the forced row too: an end tag that was passed over on request is not recorded as
    // an error.
    EXPECT_FALSE(p.info.error_occurred);
}

// Encode entities on, new lines off: the text written parses to the same
// tree (no case holds a backslash).
TEST_P(XmlTrees, WriteTextThatParsesToTheSameTree)
{
    const TreeCase& c = GetParam();
    Parsed p(W(c.text), c.force);
    ASSERT_NE(p.end, nullptr);
    XmlWriteOptions options;
    // White space counts as a value, so line breaks and indentation added by the writer would turn
    // up in the second tree. Entities must be encoded because a value such as &<> would otherwise
    // be read back as markup.
    options.new_lines = false;
    options.encode_entities = true;
    const std::u16string written = p.document->GetXml(options);
    Parsed again(written);
    // A document is read one element at a time.
    const char16_t* at = again.end;
    while (at && *at) at = again.document->LoadDocument(at, &again.info);
    // If the second parse fails, the loop ends on the null pointer and the trees differ; the
    // written text is then printed with the failure.
    EXPECT_EQ(again.Tree(), p.Tree()) << N(written);
}

// GoogleTest does not take spaces or punctuation in test names, so they are dropped: "unquoted
// value ends at >" becomes "unquotedvalueendsat".
INSTANTIATE_TEST_SUITE_P(Documents, XmlTrees, testing::ValuesIn(kTrees), [](const auto& info) {
    std::string name;
    for (const char* s = info.param.name; *s; ++s)
        if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
    return name;
});

struct ErrorCase {
    const char* text;
    int code;          // 0: no error recorded
    const char* what;  // the error text
    int position;      // offset into the text; -1: none
};

// Well-formed nesting, Deep(2) being <e><e></e></e>, so that depth is the one thing the parser can
// object to.
std::string Deep(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<e>";
    for (int i = 0; i < levels; ++i) text += "</e>";
    return text;
}

TEST(Xml, MalformedTextAnswersNullWithTheFirstError)
{
    // A named variable, since the table keeps a pointer to its characters. A tag takes three
    // characters, so the expected position is the start of tag number kXmlMaxDepth + 2; with the
    // 256 of the message that is 3 * 257 = 771.
    const std::string deep = Deep(kXmlMaxDepth + 2);
    const ErrorCase cases[] = {
        {"<a/x>", XML_ERROR_NOT_CLOSED, "Element must be closed.", 3},
        {"<a>text", XML_ERROR_END_TAG_MISSING, "a must be closed with </a>", 3},
        {"<a><b/>x", XML_ERROR_END_TAG_MISSING, "it must be closed with </a>", 7},
        {"<a></", XML_ERROR_END_TAG_MISSING, "it must be closed with </a>", 5},
        {"<a><b></c></b></a>", XML_ERROR_NOT_WELL_FORMED, "'<b> ... </c>' is not wel-formed.", 8},
        {"<a b></a>", XML_ERROR_ATTRIBUTE, "<a> attribute has error ", 3},
        // The first error stays: the inner element's is the one recorded.
        {"<a><b/x></a", XML_ERROR_NOT_CLOSED, "Element must be closed.", 6},
        {deep.c_str(), XML_ERROR_NOT_WELL_FORMED, "Elements are nested deeper than 256 levels.",
         3 * (kXmlMaxDepth + 1)},
        // Errors the parser does not record.
        {"<a x=\"1></a>", 0, "", -1},
        {"no markup", 0, "", -1},
        {"<?xml", 0, "", -1},
        {"<?><a/>", 0, "", -1},
        {"<!-- open", 0, "", -1},
        {"", 0, "", -1},
    };
    for (const ErrorCase& c : cases) {
        // Cut to 40 characters, because the deeply nested case would flood the trace.
        SCOPED_TRACE(std::string(c.text).substr(0, 40));
        Parsed p(W(c.text));
        EXPECT_EQ(p.end, nullptr);
        // Some texts fail without an error being recorded, so a null end is the sign of failure,
        // and error_occurred alone is not enough for a caller.
        EXPECT_EQ(p.info.error_occurred, c.code != 0);
        EXPECT_EQ(p.info.error_code, c.code);
        EXPECT_EQ(N(p.info.error_text), c.what);
        if (c.position < 0)
            EXPECT_EQ(p.info.error_position, nullptr);
        else
            EXPECT_EQ(p.info.error_position - p.text.c_str(), c.position);
    }
}

TEST(Xml, WriterIndentsChildrenAndEncodesTexts)
{
    auto root = XmlNode::CreateNode(u"a", u"");
    XmlNode* b = root->AddChild(u"b", u"1 < 2 & 3");
    b->AddAttribute(u"x", u"\"q\"");
    root->AddChild(u"c", u"");
    XmlWriteOptions options;
    // With new lines on, an element starts on a line of its own, one tab deeper per level, and the
    // end tag of a parent with children gets its own line. An element with text closes on the same
    // line, and a space follows the last attribute.
    EXPECT_EQ(N(root->GetXml(options)), "\r\n<a>\r\n\t<b x=\"&quot;q&quot;\" >1 &lt; 2 &amp; 3</b>\r\n\t<c/>\r\n</a>");
    // The writer leaves the indentation as it found it, so the same options can be used for the
    // next call.
    EXPECT_EQ(options.indentation, 0);
    // Single quotes let the double quotes of the attribute stand as they are. With encoding off,
    // the < and & in the text are written raw, so this form is not meant to be parsed again.
    options.new_lines = false;
    options.encode_entities = false;
    options.quote = '\'';
    EXPECT_EQ(N(root->GetXml(options)), "<a><b x='\"q\"' >1 < 2 & 3</b><c/></a>");
    EXPECT_EQ(N(root->GetText(options)), "1 < 2 & 3");
    EXPECT_EQ(N(root->GetChildText(u"b", options)), "1 < 2 & 3");
    // A child that does not exist gives an empty text, the same answer as a child without text.
    EXPECT_EQ(N(root->GetChildText(u"none", options)), "");
}

TEST(Xml, EntityTableEncodesEveryEntryAndDecodesInTableOrder)
{
    // The & of an inserted &amp; is not encoded a second time.
    EXPECT_EQ(N(XmlEncodeEntities(u"a&b&c&")), "a&amp;b&amp;c&amp;");
    EXPECT_EQ(N(XmlEncodeEntities(u"plain")), "plain");
    // &amp;lt; becomes &lt; and stops there; it is not decoded further to <. Unknown names and
    // numeric references are left in the text.
    EXPECT_EQ(N(XmlDecodeEntities(u"&lt;&gt;&amp;lt;&unknown;&#38;")), "<>&lt;&unknown;&#38;");
}

TEST(Xml, LookupsFindTheFirstMatchAndCopiesAreDeep)
{
    // The id is given twice on purpose, and a third <p> sits inside <g>, so that lookups among
    // direct children and deeper ones give different answers.
    Parsed p(W("<m id=\"1\" id=\"2\"><p n=\"a\"/><g><p n=\"deep\"/></g><p n=\"b\">v</p></m>"));
    ASSERT_NE(p.end, nullptr);
    XmlNode* m = p.document->FirstElementChild();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(N(*m->GetAttributeValue(u"id")), "1");
    EXPECT_EQ(m->GetAttributeValue(u"ID"), nullptr);  // case-sensitive
    EXPECT_EQ(N(*m->GetChildAttributeValue(u"p", u"n")), "a");
    // Two and not three: the <p> inside <g> is not a direct child.
    EXPECT_EQ(m->GetChildrenByName(u"p").size(), 2u);
    EXPECT_EQ(N(m->FindDescendant(u"g")->FirstElementChild()->FindAttribute(u"n")->value), "deep");
    // There are three children, so index 3 is the first one past the end. An index out of range
    // answers null, below zero as well as above.
    EXPECT_EQ(m->GetChildAt(3), nullptr);
    EXPECT_EQ(m->GetAttributeAt(-1), nullptr);

    XmlNode copy;
    copy.Assign(*m);
    EXPECT_EQ(Dump(copy), Dump(*m));
    // Changing the copy's child must not show in the original, which it would if the two shared
    // their nodes.
    copy.GetChildAt(0)->name = u"changed";
    EXPECT_EQ(N(m->GetChildAt(0)->name), "p");
    // The detached <g> now belongs to the returned pointer, and the copy keeps its two <p>.
    // RemoveChild() then refuses the <g>, which is no longer a child.
    std::unique_ptr<XmlNode> detached = copy.DetachChild(copy.GetChildAt(1));
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(copy.GetChildCount(), 2);
    EXPECT_FALSE(copy.RemoveChild(detached.get()));
    EXPECT_TRUE(copy.RemoveChild(copy.GetChildAt(0)));
}

// Every cut of a description and seeded damage to it: never a crash, and
// every answer lies inside the text.
TEST(Xml, TruncatedAndDamagedTextNeverCrashes)
{
    const std::string source =
        "<?xml version=\"1.0\"?><!-- d --><Module id=\"x\" name='n' graphicsApi=none>"
        "<Parameters><Parameter id=\"0\" name=\"Gain\" datatype=\"float\" default=\"0.5\"/></Parameters>"
        "<Audio><Pin id=\"0\" name=\"In\" rate=audio datatype=\"float\"/><Group><Pin id=\"1\"/></Group></Audio>"
        "<Gui><Pin id=\"2\" parameterId=\"0\"/><![CDATA[x]]></Gui>text &amp; \\< more</Module>";
    const std::u16string text = W(source);
    // The upper bound includes text.size(), the place of the terminator, since a parse that uses
    // up the text ends there.
    const auto check = [](const std::u16string& t) {
        Parsed p(t);
        if (p.end) {
            EXPECT_GE(p.end, p.text.c_str());
            EXPECT_LE(p.end, p.text.c_str() + p.text.size());
        }
        if (p.info.error_position) {
            EXPECT_GE(p.info.error_position, p.text.c_str());
            EXPECT_LE(p.info.error_position, p.text.c_str() + p.text.size());
        }
    };
    // Runs from the empty text up to the whole one, so each possible cut is tried once.
    for (size_t n = 0; n <= text.size(); ++n) check(text.substr(0, n));
    // A fixed seed, and the raw generator with % instead of a distribution: the standard fixes the
    // generator's numbers but not a distribution's, so a failing round can be repeated elsewhere.
    std::mt19937 random(30);
    // The length is given because the last of the 15 characters is a null, at which a plain
    // literal would end. Put into the text, it makes the parser see an early end while the string
    // keeps its size.
    const std::u16string specials(u"<>/=\"'!?-[]\\& \0", 15);
    for (int round = 0; round < 2000; ++round) {
        std::u16string damaged = text;
        // One to four characters are overwritten in place. The length stays the same, and two
        // edits may hit the same spot.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % damaged.size();
            damaged[at] = specials[random() % specials.size()];
        }
        check(damaged);
    }
}

}  // namespace
