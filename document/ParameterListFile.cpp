/*
 * Converts parameter-list programs and banks to and from big-endian bytes. The append functions
 * add to the end of the caller's buffer, so a bank is its header followed by its records in order.
 * ListFileReader walks the same layout with one shared position that moves only after a successful
 * read. It does not examine the magic words.
 */
#include "document/ParameterListFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "registry/PluginText.h"

namespace {

// Seven words take 28 bytes, which leaves 156 - 28 = 128 reserved bytes in a bank header.
constexpr std::size_t kWordsBytes = 7 * 4;
constexpr std::size_t kBankReserved = FX_LIST_BANK_HEADER_SIZE - kWordsBytes;
// The seventh word, index 6; the id below is the fifth, index 4.
constexpr std::size_t kCountOffset = 24;
constexpr std::size_t kIdOffset = 16;

void AppendWord(std::vector<uint8_t>& out, uint32_t v)
{
    // Highest byte first whatever the host order: 0x4678436B is written as 46 78 43 6B.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void AppendWords(std::vector<uint8_t>& out, const FxHeaderWords& words)
{
    for (uint32_t w : words) AppendWord(out, w);
}

}  // namespace

void AppendListBankHeader(std::vector<uint8_t>& out, const FxHeaderWords& words)
{
    AppendWords(out, words);
    out.insert(out.end(), kBankReserved, 0);
}

void AppendListProgram(std::vector<uint8_t>& out, const FxHeaderWords& words,
                       const std::array<char, FX_LIST_NAME_SIZE>& name, std::span<const float> values)
{
    AppendWords(out, words);
    // 28 bytes of words and 28 of name make the 56-byte record header.
    out.insert(out.end(), name.begin(), name.end());
    for (float v : values) AppendWord(out, std::bit_cast<uint32_t>(v));
}

void PutListName(std::array<char, FX_LIST_NAME_SIZE>& field, std::string_view name)
{
    // CopyNarrow cuts to the buffer less one byte without splitting a
    // character and writes the zero; the rest of the field stays.
    std::array<char, FX_LIST_NAME_SIZE> cut{};
    plugin_text::CopyNarrow(name, cut.data(), cut.size());
    const std::size_t length = std::strlen(cut.data());
    // Copies the zero too: "Bass" written over "Strings" leaves "Bass", a zero, then "gs".
    std::memcpy(field.data(), cut.data(), length + 1);
}

std::optional<uint32_t> ListFileReader::Word(std::size_t at) const
{
    if (at + 4 > bytes_.size()) return std::nullopt;
    return static_cast<uint32_t>(bytes_[at]) << 24 | static_cast<uint32_t>(bytes_[at + 1]) << 16 |
           static_cast<uint32_t>(bytes_[at + 2]) << 8 | static_cast<uint32_t>(bytes_[at + 3]);
}

std::optional<ListFileReader::Header> ListFileReader::BankHeader()
{
    // The position is compared first so that the unsigned subtraction cannot wrap. Once this
    // passes, both Word calls below lie inside the header and can be dereferenced.
    if (position_ > bytes_.size() || bytes_.size() - position_ < FX_LIST_BANK_HEADER_SIZE) return std::nullopt;
    Header h;
    h.plugin_id = *Word(position_ + kIdOffset);
    h.count = static_cast<int32_t>(*Word(position_ + kCountOffset));
    position_ += FX_LIST_BANK_HEADER_SIZE;
    return h;
}

std::optional<ListFileReader::Header> ListFileReader::ProgramHeader()
{
    if (position_ > bytes_.size() || bytes_.size() - position_ < FX_LIST_RECORD_HEADER_SIZE) return std::nullopt;
    Header h;
    h.plugin_id = *Word(position_ + kIdOffset);
    h.count = static_cast<int32_t>(*Word(position_ + kCountOffset));
    const auto* name = reinterpret_cast<const char*>(bytes_.data() + position_ + FX_LIST_NAME_OFFSET);
    // The search stops at the field's end, so a name without a zero gives all 28 bytes.
    h.name.assign(name, std::find(name, name + FX_LIST_NAME_SIZE, '\0'));
    position_ += FX_LIST_RECORD_HEADER_SIZE;
    return h;
}

std::optional<float> ListFileReader::Value()
{
    const std::optional<uint32_t> w = Word(position_);
    if (!w) return std::nullopt;
    position_ += 4;
    return std::bit_cast<float>(*w);
}
