#pragma once
// Entity texts of the XML reader and writer: one character per entry and
// the text that stands for it ("&amp;" for '&'). Any thread for a table that
// nobody changes; the process-wide table is made at load.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct XmlEntity {
    int16_t character = 0;
    char16_t text[11] = {};  // at most 10 characters and the terminating zero
    int32_t length = 0;
};

class XmlEntityTable {
public:
    XmlEntityTable(const XmlEntity* entries, int count);

    // Every character that has an entry becomes the entry's text.
    std::u16string Encode(std::u16string_view text) const;
    // At each position the entries are tried in table order; the first
    // whose whole text starts there becomes its character.
    std::u16string Decode(std::u16string_view text) const;
    const std::vector<XmlEntity>& Entries() const { return entries_; }

private:
    const XmlEntity* EntryFor(char16_t c) const;
    std::vector<XmlEntity> entries_;
};

// The five entities of XML ('&', '"', ''', '<', '>'), in that order.
const XmlEntityTable& XmlDefaultEntities();
std::u16string XmlEncodeEntities(std::u16string_view text);
std::u16string XmlDecodeEntities(std::u16string_view text);
