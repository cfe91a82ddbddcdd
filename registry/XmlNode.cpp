// The XML tree: building, copying, lookups and writing.
#include "registry/XmlNode.h"

#include <algorithm>

#include "registry/XmlEntityTable.h"

namespace {

// Moves the owner of item out of the list and closes the gap, keeping the order of the rest. Items
// are compared by address, and one that is not in this list gives null.
template <class T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& items, const T* item)
{
    auto it = std::find_if(items.begin(), items.end(), [item](const auto& p) { return p.get() == item; });
    if (it == items.end()) return nullptr;
    std::unique_ptr<T> taken = std::move(*it);
    items.erase(it);
    return taken;
}

const XmlEntityTable& TableOf(const XmlWriteOptions& options)
{
    return options.entities ? *options.entities : XmlDefaultEntities();
}

std::u16string Encoded(const std::u16string& text, const XmlWriteOptions& options)
{
    return options.encode_entities ? TableOf(options).Encode(text) : text;
}

// Starts a line with level tabs; a negative level counts as 0, since the cast to size_t would
// otherwise make it huge.
void NewLine(std::u16string& out, int level)
{
    out += u"\r\n";
    out.append(static_cast<size_t>(std::max(level, 0)), u'\t');
}

XmlParseInfo MakeDefaultParseInfo()
{
    XmlParseInfo info;
    // Only the address of the table is taken, so it does not matter which of the two files is
    // initialised first.
    info.entities = &XmlDefaultEntities();
    return info;
}

// Set up beside the entity table during static initialisation.
const XmlParseInfo g_default_parse = MakeDefaultParseInfo();

}  // namespace

void XmlParseInfo::SetError(int32_t code, std::u16string text, const char16_t* position)
{
    // The first error stays until someone clears the flag, so later reports, such as those made
    // while a recursion unwinds, cannot replace its position.
    if (error_occurred) return;
    error_occurred = true;
    error_code = code;
    error_text = std::move(text);
    error_position = position;
}

const XmlParseInfo& XmlDefaultParseInfo()
{
    return g_default_parse;
}

// The trailing space separates attributes, and the last one has it too, so an element with x = 1
// is written as <a x="1" >.
std::u16string XmlAttribute::GetXml(const XmlWriteOptions& options) const
{
    const char16_t quote = static_cast<char16_t>(static_cast<unsigned char>(options.quote));
    std::u16string out = name;
    out += u'=';
    out += quote;
    out += Encoded(value, options);
    out += quote;
    out += u' ';
    return out;
}

XmlNode::XmlNode() = default;

XmlNode::~XmlNode()
{
    Clear();
}

std::unique_ptr<XmlNode> XmlNode::MakeDocument()
{
    auto node = std::make_unique<XmlNode>();
    node->type = XML_DOCUMENT;
    // The copy gives each document its own place for errors and options, while its entities
    // pointer still refers to the shared table.
    node->document_parse_ = std::make_unique<XmlParseInfo>(XmlDefaultParseInfo());
    return node;
}

void XmlNode::Clear()
{
    children_.clear();
    attributes_.clear();
}

// Takes ownership and returns a plain pointer for the caller's use. That pointer stays valid while
// the list grows, because the list holds owners and not the nodes themselves. Null is refused with
// null.
XmlNode* XmlNode::AppendChild(std::unique_ptr<XmlNode> node)
{
    if (!node) return nullptr;
    node->parent = this;
    // Children of a document point to it, and deeper nodes take over the pointer of their new
    // parent, which is null in a tree that has no document yet.
    node->document = type == XML_DOCUMENT ? this : document;
    children_.push_back(std::move(node));
    return children_.back().get();
}

XmlNode* XmlNode::AddChild(std::u16string_view child_name, std::u16string_view child_value)
{
    return AppendChild(CreateNode(child_name, child_value));
}

XmlNode* XmlNode::AddChildCopy(const XmlNode& node)
{
    // The copy is completed before it is attached, since CopyTreeFrom first takes over the
    // source's parent and document, and AppendChild then sets those of this tree.
    auto copy = std::make_unique<XmlNode>();
    copy->CopyTreeFrom(node);
    return AppendChild(std::move(copy));
}

XmlAttribute* XmlNode::AppendAttribute(std::unique_ptr<XmlAttribute> attribute)
{
    if (!attribute) return nullptr;
    attribute->parent = this;
    attributes_.push_back(std::move(attribute));
    return attributes_.back().get();
}

XmlAttribute* XmlNode::AddAttribute(std::u16string_view attribute_name, std::u16string_view attribute_value)
{
    return AppendAttribute(CreateAttribute(attribute_name, attribute_value));
}

std::unique_ptr<XmlNode> XmlNode::CreateNode(std::u16string_view node_name, std::u16string_view node_value)
{
    auto node = std::make_unique<XmlNode>();
    node->name = node_name;
    node->value = node_value;
    return node;
}

std::unique_ptr<XmlAttribute> XmlNode::CreateAttribute(std::u16string_view attribute_name,
                                                       std::u16string_view attribute_value)
{
    auto attribute = std::make_unique<XmlAttribute>();
    attribute->name = attribute_name;
    attribute->value = attribute_value;
    return attribute;
}

// Deletes the node, as the owner returned by TakeOut ends with this statement; the caller's
// pointer is dead after true. Only direct children are found, and false means nothing changed.
bool XmlNode::RemoveChild(XmlNode* node)
{
    return TakeOut(children_, node) != nullptr;
}

bool XmlNode::RemoveAttribute(XmlAttribute* attribute)
{
    return TakeOut(attributes_, attribute) != nullptr;
}

// Hands ownership to the caller without deleting. The node's parent and document fields keep their
// values until AppendChild sets them again.
std::unique_ptr<XmlNode> XmlNode::DetachChild(XmlNode* node)
{
    return TakeOut(children_, node);
}

std::unique_ptr<XmlAttribute> XmlNode::DetachAttribute(XmlAttribute* attribute)
{
    return TakeOut(attributes_, attribute);
}

// The parent is copied as a pointer only: this node does not join that parent's children. The
// parse settings of a document node are not copied.
void XmlNode::CopyFrom(const XmlNode& node)
{
    // Clear would delete the very attributes that are to be copied.
    if (&node == this) return;
    Clear();
    name = node.name;
    value = node.value;
    type = node.type;
    parent = node.parent;
    document = node.document;
    // AddAttribute makes new objects, so each copy has this node as its parent and shares nothing
    // with the source.
    for (const auto& a : node.attributes_) AddAttribute(a->name, a->value);
}

// Recurses through AddChildCopy, which calls this method again for each child, so the depth of the
// calls follows the depth of the tree.
void XmlNode::CopyTreeFrom(const XmlNode& node)
{
    if (&node == this) return;
    CopyFrom(node);
    for (const auto& child : node.children_) AddChildCopy(*child);
}

void XmlNode::Assign(const XmlNode& node)
{
    if (&node == this) return;
    Clear();
    CopyTreeFrom(node);
}

XmlAttribute* XmlNode::FindAttribute(std::u16string_view attribute_name) const
{
    for (const auto& a : attributes_)
        if (a->name == attribute_name) return a.get();
    return nullptr;
}

// Null means that the attribute is missing, while an empty value gives a pointer to an empty
// string. The pointer refers into the attribute and ends with it.
const std::u16string* XmlNode::GetAttributeValue(std::u16string_view attribute_name) const
{
    const XmlAttribute* a = FindAttribute(attribute_name);
    return a ? &a->value : nullptr;
}

XmlNode* XmlNode::FindChild(std::u16string_view child_name) const
{
    for (const auto& c : children_)
        if (c->name == child_name) return c.get();
    return nullptr;
}

const std::u16string* XmlNode::GetChildValue(std::u16string_view child_name) const
{
    const XmlNode* c = FindChild(child_name);
    return c ? &c->value : nullptr;
}

// Looks only in the first child of that name: if it lacks the attribute, later children of the
// same name are not tried.
XmlAttribute* XmlNode::FindChildAttribute(std::u16string_view child_name, std::u16string_view attribute_name) const
{
    const XmlNode* c = FindChild(child_name);
    return c ? c->FindAttribute(attribute_name) : nullptr;
}

const std::u16string* XmlNode::GetChildAttributeValue(std::u16string_view child_name,
                                                      std::u16string_view attribute_name) const
{
    const XmlAttribute* a = FindChildAttribute(child_name, attribute_name);
    return a ? &a->value : nullptr;
}

// The list is a snapshot of plain pointers; the nodes stay owned by this one, so removing a child
// leaves its entry dangling.
std::vector<XmlNode*> XmlNode::GetChildren() const
{
    std::vector<XmlNode*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

std::vector<XmlNode*> XmlNode::GetChildrenByName(std::u16string_view child_name) const
{
    std::vector<XmlNode*> out;
    for (const auto& c : children_)
        if (c->name == child_name) out.push_back(c.get());
    return out;
}

XmlNode* XmlNode::FindDescendant(std::u16string_view descendant_name) const
{
    for (const auto& c : children_) {
        if (c->name == descendant_name) return c.get();
        // A child's whole subtree is searched before its next sibling, so a deep match in the
        // first child wins over a direct second child.
        if (XmlNode* found = c->FindDescendant(descendant_name)) return found;
    }
    return nullptr;
}

XmlNode* XmlNode::FirstElementChild() const
{
    for (const auto& c : children_)
        if (c->type == XML_ELEMENT) return c.get();
    return nullptr;
}

// An index out of range, negative ones included, gives null.
XmlNode* XmlNode::GetChildAt(int index) const
{
    return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

XmlAttribute* XmlNode::GetAttributeAt(int index) const
{
    return index >= 0 && index < GetAttributeCount() ? attributes_[static_cast<size_t>(index)].get() : nullptr;
}

// Writes the node and, recursively, what is below it. The options are not const because
// indentation serves as the shared level counter of the recursion; it is raised around the
// children and is back at its old value on return.
std::u16string XmlNode::GetXml(XmlWriteOptions& options) const
{
    std::u16string out;
    // The line break comes before the node, so with new_lines the output begins with one, even at
    // the top.
    if (options.new_lines) NewLine(out, options.indentation);
    switch (type) {
    case XML_DOCUMENT:
        for (const auto& c : children_) out += c->GetXml(options);
        return out;
    case XML_COMMENT:
        // Comment and CDATA content is written without encoding, because entities are not decoded
        // inside such sections in XML.
        return out + u"<!--" + value + u"-->";
    case XML_CDATA:
        return out + u"<![CDATA[" + value + u"]]>";
    case XML_PROCESSING_INSTRUCTION:
        out += u"<?" + name;
        if (!attributes_.empty()) out += u' ';
        for (const auto& a : attributes_) out += a->GetXml(options);
        return out + u"?>";
    default:
        break;
    }
    out += u'<' + name;
    if (!attributes_.empty()) out += u' ';
    for (const auto& a : attributes_) out += a->GetXml(options);
    // An element with attributes but neither children nor text still takes the short form.
    if (children_.empty() && value.empty()) return out + u"/>";
    out += u'>';
    // An element with text alone stays on one line, as <a>text</a>, so no white space is added to
    // its value.
    const bool indent = options.new_lines && !children_.empty();
    if (indent) ++options.indentation;
    for (const auto& c : children_) out += c->GetXml(options);
    // The model keeps one value per element, so its text is written after all children, wherever
    // it stood between them.
    if (!value.empty()) {
        if (indent) NewLine(out, options.indentation);
        out += Encoded(value, options);
    }
    // The counter is still at the children's level here, so the end tag needs one less. With a
    // child b, an element a at level 0 gives <a>, then <b/> after one tab, then </a> with no tab.
    if (indent) NewLine(out, options.indentation - 1);
    out += u"</" + name + u">";
    if (indent) --options.indentation;
    return out;
}

// Joins the text of the subtree without tags: the children's text first, then the node's own
// value, the same order as in GetXml. Comments and processing instructions add nothing.
std::u16string XmlNode::GetText(const XmlWriteOptions& options) const
{
    switch (type) {
    case XML_DOCUMENT: {
        std::u16string out;
        for (const auto& c : children_) out += c->GetText(options);
        return out;
    }
    case XML_PROCESSING_INSTRUCTION:
    case XML_COMMENT:
        return {};
    case XML_CDATA:
        // CDATA is returned as it is, while element text below goes through the encoding that the
        // options ask for.
        return value;
    default:
        break;
    }
    std::u16string out;
    for (const auto& c : children_) out += c->GetText(options);
    return out + Encoded(value, options);
}

// A missing child and a child without text both give an empty string; use FindChild to tell them
// apart.
std::u16string XmlNode::GetChildText(std::u16string_view child_name, const XmlWriteOptions& options) const
{
    const XmlNode* c = FindChild(child_name);
    return c ? c->GetText(options) : std::u16string();
}
