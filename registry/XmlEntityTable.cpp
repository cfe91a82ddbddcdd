/*
 * Replaces characters by entity texts and back, using a small table searched from the front.
 * Encode and Decode each make one pass over the input and never look again at what they have
 * written, so each undoes or adds just one level of encoding. The free functions work on one
 * shared table of the XML entities, which is not changed after it is built.
 */
#include "registry/XmlEntityTable.h"

#include <algorithm>

namespace {

constexpr int kMaxEntityText = 10;

XmlEntity MakeEntity(char16_t character, std::u16string_view text)
{
    XmlEntity e;
    e.character = static_cast<int16_t>(character);
    // Longer texts are cut to 10 characters, which leaves the last of the 11 places zero.
    const size_t n = std::min<size_t>(text.size(), kMaxEntityText);
    std::copy_n(text.begin(), n, e.text);
    e.length = static_cast<int32_t>(n);
    return e;
}

// Must stay above g_default_table, whose constructor copies these entries: objects in one file are
// initialised in the order of their definition.
const XmlEntity kDefaultEntities[] = {
    MakeEntity(u'&', u"&amp;"), MakeEntity(u'"', u"&quot;"), MakeEntity(u'\'', u"&apos;"),
    MakeEntity(u'<', u"&lt;"),  MakeEntity(u'>', u"&gt;"),
};

// Built during static initialisation, before any description is read.
const XmlEntityTable g_default_table(kDefaultEntities, static_cast<int>(std::size(kDefaultEntities)));

}  // namespace

XmlEntityTable::XmlEntityTable(const XmlEntity* entries, int count)
{
    if (entries && count > 0) entries_.assign(entries, entries + count);
}

const XmlEntity* XmlEntityTable::EntryFor(char16_t c) const
{
    // The cast back undoes the signed storage: U+FFFD is kept as -3 and would not equal 0xFFFD
    // without it.
    for (const XmlEntity& e : entries_)
        if (static_cast<char16_t>(e.character) == c) return &e;
    return nullptr;
}

std::u16string XmlEntityTable::Encode(std::u16string_view text) const
{
    const auto count = std::count_if(text.begin(), text.end(), [this](char16_t c) { return EntryFor(c) != nullptr; });
    if (count == 0) return std::u16string(text);
    std::u16string out;
    // An upper limit for tables made by MakeEntity, so the loop does not reallocate: "a&b"
    // reserves 3 + 10 + 1 = 14 units and uses 7.
    out.reserve(text.size() + static_cast<size_t>(kMaxEntityText) * static_cast<size_t>(count) + 1);
    for (char16_t c : text) {
        if (const XmlEntity* e = EntryFor(c))
            out.append(e->text, static_cast<size_t>(e->length));
        else
            out.push_back(c);
    }
    return out;
}

std::u16string XmlEntityTable::Decode(std::u16string_view text) const
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const XmlEntity* match = nullptr;
        for (const XmlEntity& e : entries_) {
            const std::u16string_view entity(e.text, static_cast<size_t>(e.length));
            // An empty entity text would match everywhere and advance by 0, so the loop would
            // never end.
            if (!entity.empty() && text.substr(i, entity.size()) == entity) {
                match = &e;
                break;
            }
        }
        if (match) {
            out.push_back(static_cast<char16_t>(match->character));
            // Skips the whole entity, so "&amp;lt;" becomes "&lt;" and not "<".
            i += static_cast<size_t>(match->length);
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

const XmlEntityTable& XmlDefaultEntities()
{
    return g_default_table;
}

std::u16string XmlEncodeEntities(std::u16string_view text)
{
    return g_default_table.Encode(text);
}

std::u16string XmlDecodeEntities(std::u16string_view text)
{
    return g_default_table.Decode(text);
}
