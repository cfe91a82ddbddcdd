#pragma once
// A small XML document model for wide text: elements, processing
// instructions, comments, CDATA sections and documents, with a lenient
// recursive parser that records only its first error and a writer. Module
// descriptions are read with it; nothing of it runs while a project plays.
// A tree belongs to one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XmlEntityTable;
class XmlNode;
struct XmlWriteOptions;

enum XmlNodeType : int32_t {
    XML_ELEMENT = 0,
    XML_PROCESSING_INSTRUCTION = 1,
    XML_COMMENT = 2,
    XML_CDATA = 3,
    XML_DOCUMENT = 4,
};

enum XmlError : int32_t {
    XML_ERROR_NONE = 0,
    XML_ERROR_NOT_CLOSED = 1,  // "/" not followed by ">"
    XML_ERROR_END_TAG_MISSING = 2,
    XML_ERROR_NOT_WELL_FORMED = 3,  // end tag of another element, or nested too deep
    XML_ERROR_ATTRIBUTE = 4,
};

// Elements nested deeper than this are refused as not well-formed: the
// parser is recursive, and a description never comes near it.
inline constexpr int kXmlMaxDepth = 256;

struct XmlAttribute {
    std::u16string name;
    std::u16string value;
    XmlNode* parent = nullptr;

    // name="value" and one space.
    std::u16string GetXml(const XmlWriteOptions& options) const;
};

// Options in, the first error out.
struct XmlParseInfo {
    bool trim_value = false;
    bool decode_entities = true;
    const XmlEntityTable* entities = nullptr;
    char16_t escape = u'\\';  // 0: none
    bool force_parse = false;
    bool error_occurred = false;
    const char16_t* error_position = nullptr;  // into the parsed text; null when the error has none
    int32_t error_code = XML_ERROR_NONE;
    std::u16string error_text;

    // Records an error unless one is recorded already.
    void SetError(int32_t code, std::u16string text, const char16_t* position);
};

// The process-wide defaults: no trimming, the five entities decoded, the
// backslash as escape, no force parse.
const XmlParseInfo& XmlDefaultParseInfo();

struct XmlWriteOptions {
    bool new_lines = true;  // each child on a new line, indented with tabs
    bool encode_entities = true;
    char quote = '"';
    const XmlEntityTable* entities = nullptr;  // null: the five entities
    int32_t indentation = 0;                   // changed while writing
};

class XmlNode {
public:
    XmlNode();
    // A document node with its own parse settings (a copy of the defaults).
    static std::unique_ptr<XmlNode> MakeDocument();
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    std::u16string name;   // "#COMMENT" and "#CDATA" for those nodes
    std::u16string value;  // an element's text, or the comment or CDATA content
    XmlNode* parent = nullptr;
    int32_t type = XML_ELEMENT;
    XmlNode* document = nullptr;

    // Deletes the children and the attributes.
    void Clear();

    XmlNode* AddChild(std::u16string_view child_name, std::u16string_view child_value);
    XmlNode* AppendChild(std::unique_ptr<XmlNode> node);
    XmlNode* AddChildCopy(const XmlNode& node);
    XmlAttribute* AddAttribute(std::u16string_view attribute_name, std::u16string_view attribute_value);
    XmlAttribute* AppendAttribute(std::unique_ptr<XmlAttribute> attribute);
    static std::unique_ptr<XmlNode> CreateNode(std::u16string_view node_name, std::u16string_view node_value);
    static std::unique_ptr<XmlAttribute> CreateAttribute(std::u16string_view attribute_name,
                                                         std::u16string_view attribute_value);
    bool RemoveChild(XmlNode* node);
    bool RemoveAttribute(XmlAttribute* attribute);
    std::unique_ptr<XmlNode> DetachChild(XmlNode* node);
    std::unique_ptr<XmlAttribute> DetachAttribute(XmlAttribute* attribute);
    // Name, value, type, parent, document and the attributes; no children.
    void CopyFrom(const XmlNode& node);
    // CopyFrom and deep copies of all children.
    void CopyTreeFrom(const XmlNode& node);
    void Assign(const XmlNode& node);

    // Exact, case-sensitive names; the first in document order wins.
    XmlAttribute* FindAttribute(std::u16string_view attribute_name) const;
    const std::u16string* GetAttributeValue(std::u16string_view attribute_name) const;
    XmlNode* FindChild(std::u16string_view child_name) const;
    const std::u16string* GetChildValue(std::u16string_view child_name) const;
    XmlAttribute* FindChildAttribute(std::u16string_view child_name, std::u16string_view attribute_name) const;
    const std::u16string* GetChildAttributeValue(std::u16string_view child_name,
                                                 std::u16string_view attribute_name) const;
    std::vector<XmlNode*> GetChildren() const;
    std::vector<XmlNode*> GetChildrenByName(std::u16string_view child_name) const;
    // Depth first, pre-order, below this node.
    XmlNode* FindDescendant(std::u16string_view descendant_name) const;
    XmlNode* FirstElementChild() const;
    XmlNode* GetChildAt(int index) const;
    XmlAttribute* GetAttributeAt(int index) const;
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    int GetAttributeCount() const { return static_cast<int>(attributes_.size()); }

    // Parses one element of text into a new child of this document node
    // (parse null: the document's own settings); the position after what
    // was read, or null. text ends at its terminating zero.
    const char16_t* LoadDocument(const char16_t* text, XmlParseInfo* parse);
    XmlParseInfo* GetDocumentParseInfo() { return document_parse_.get(); }

    std::u16string GetXml(XmlWriteOptions& options) const;
    std::u16string GetText(const XmlWriteOptions& options) const;
    std::u16string GetChildText(std::u16string_view child_name, const XmlWriteOptions& options) const;

private:
    friend class XmlParser;

    std::vector<std::unique_ptr<XmlNode>> children_;
    std::vector<std::unique_ptr<XmlAttribute>> attributes_;
    std::unique_ptr<XmlParseInfo> document_parse_;  // document nodes only
};

// Reads one element into node: the position after it, or null on error.
const char16_t* ParseXml(XmlNode& node, const char16_t* text, XmlParseInfo& parse);
