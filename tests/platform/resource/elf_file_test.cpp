// The ELF section reader on real libraries and on damaged copies of them.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/resource/ElfFile.h"
#include "testkit/ToolProcess.h"

namespace {

std::string Library()
{
    return tooltest::TestPlugin("vn_test_gain");
}

// Writes the value in little-endian order whatever the host's order is. The index is not checked,
// so eight bytes from at on must exist.
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The reverse of Put64: byte i returns to bits 8 * i and up. The cast comes first, since a shift
// of a narrower type could not reach the upper half.
uint64_t Get64(const std::vector<uint8_t>& b, size_t at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
    return v;
}

TEST(ElfFile, ListsTheSectionsOfARealLibrary)
{
    ElfFile f = ElfFile::FromPath(Library());
    ASSERT_TRUE(f.ReadSections()) << f.Error();
    const auto text = f.Find(".text");
    ASSERT_TRUE(text.has_value());
    EXPECT_GT(text->size, 0u);
    // The section must end inside the file; equality is fine, as the end is exclusive.
    EXPECT_LE(text->offset + text->size, f.FileSize());
    const auto names = f.Find(".shstrtab");
    ASSERT_TRUE(names.has_value());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(f.ReadContents(*names, bytes));
    // The name table holds zero-terminated names in a row, so the text is built from the byte
    // range and not from a C string, which would end at the first zero.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(".text"), std::string::npos);
    EXPECT_FALSE(f.Find(".VN1.165").has_value());

    // The same through a copy in memory.
    ElfFile m = ElfFile::FromBytes(tooltest::ReadBytes(Library()));
    ASSERT_TRUE(m.ReadSections());
    EXPECT_EQ(m.Sections().size(), f.Sections().size());
}

TEST(ElfFile, RefusesWhatIsNotA64BitElfFile)
{
    const std::vector<uint8_t> real = tooltest::ReadBytes(Library());
    // Returns a changed copy, so each case differs from a valid library in a single place.
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = real;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> hugeOffset = real;
    // Offset 40 of the header holds the position of the section table. The value is 11 below 2^64,
    // so adding even one 64-byte header wraps round to 53, which a plain check of the sum would
    // accept.
    Put64(hugeOffset, 40, ~uint64_t{0} - 10);
    std::vector<uint8_t> hugeCount = real;
    // Offset 60 holds the number of sections. 65534 headers of 64 bytes take about 4 MB, so the
    // case relies on the library being smaller than that.
    Put16(hugeCount, 60, 0xFFFE);
    std::vector<uint8_t> badNames = real;
    // Offset 62 holds the index of the section with the names; 32767 must lie beyond the real
    // section count.
    Put16(badNames, 62, 0x7FFF);
    std::vector<uint8_t> smallEntries = real;
    // Offset 58 holds the size of one section header, and 16 is less than the 64 bytes the 64-bit
    // format needs.
    Put16(smallEntries, 58, 16);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"header only", std::vector<uint8_t>(real.begin(), real.begin() + 64)},
        {"bad magic", with(1, 'X')},
        {"32-bit", with(4, 1)},
        {"big-endian", with(5, 2)},
        {"section table outside the file", hugeOffset},
        {"section count past the file", hugeCount},
        {"name table index out of range", badNames},
        {"short section headers", smallEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ElfFile f = ElfFile::FromBytes(c.bytes);
        EXPECT_FALSE(f.ReadSections());
        EXPECT_FALSE(f.Error().empty());
        // A failed read must leave no partial list behind that a caller could go on to use.
        EXPECT_TRUE(f.Sections().empty());
    }
}

TEST(ElfFile, SectionOutsideTheFileIsNotRead)
{
    std::vector<uint8_t> b = tooltest::ReadBytes(Library());
    ElfFile good = ElfFile::FromBytes(b);
    ASSERT_TRUE(good.ReadSections());
    // Move the .text section's offset past the end of the file.
    const uint64_t shoff = Get64(b, 40);
    size_t index = 0;
    for (; index < good.Sections().size(); ++index)
        if (good.Sections()[index].name == ".text") break;
    ASSERT_LT(index, good.Sections().size());
    // Within a 64-byte section header the offset field starts at byte 24. The new start lies 4
    // bytes before the end of the file, so it is the section's size that carries it outside. The
    // position in Sections() serves as the index in the table, which requires the list to keep
    // every header in file order.
    Put64(b, shoff + index * 64 + 24, b.size() - 4);
    ElfFile f = ElfFile::FromBytes(b);
    // Reading the table still succeeds, as the bounds of a single section are checked when its
    // contents are read.
    ASSERT_TRUE(f.ReadSections());
    const auto text = f.Find(".text");
    ASSERT_TRUE(text.has_value());
    // Starts with old data, to show that a failed read clears the output.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(f.ReadContents(*text, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(f.Error().find("outside the file"), std::string::npos) << f.Error();
}

TEST(ElfFile, SurvivesTruncationAndCorruption)
{
    const std::vector<uint8_t> real = tooltest::ReadBytes(Library());
    // Guarantees that the cuts up to 80 below stay within the data.
    ASSERT_GT(real.size(), 1000u);
    // Every cut inside the header and the section table, and some elsewhere.
    const uint64_t shoff = Get64(real, 40);
    std::vector<size_t> cuts;
    for (size_t n = 0; n <= 80; ++n) cuts.push_back(n);
    // 13 shares no factor with the header size of 64, so the cuts fall at changing places within
    // the headers.
    for (size_t n = shoff - 8; n < real.size(); n += 13) cuts.push_back(n);
    for (size_t n : cuts) {
        ElfFile f = ElfFile::FromBytes(std::vector<uint8_t>(real.begin(), real.begin() + static_cast<long>(n)));
        if (f.ReadSections()) {
            for (const ElfSection& s : f.Sections()) {
                std::vector<uint8_t> bytes;
                if (f.ReadContents(s, bytes)) {
                    // Type 8 marks a section that takes no space in the file, such as .bss. Its
                    // size is that in memory, so a successful read gives no bytes.
                    EXPECT_EQ(bytes.size(), s.type == 8 ? 0u : s.size);
                }
            }
        }
    }
    // Random bytes written over the header and the section table.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Each round starts from the intact library, so at most four bytes are damaged and many
        // files still get past the first checks.
        std::vector<uint8_t> b = real;
        for (int k = 0; k < 4; ++k) {
            const bool header = (random() & 1) != 0;
            // Half of the hits go to the 64-byte header. With one range for both, the header would
            // be struck in proportion to its size and thus rarely.
            const size_t at = header ? random() % 64 : shoff + random() % (real.size() - shoff);
            b[at] = static_cast<uint8_t>(random());
        }
        ElfFile f = ElfFile::FromBytes(std::move(b));
        // Refusal is a valid outcome; what counts is that a read reported as successful delivers
        // the full size.
        if (!f.ReadSections()) continue;
        for (const ElfSection& s : f.Sections()) {
            std::vector<uint8_t> bytes;
            if (f.ReadContents(s, bytes) && s.type != 8) {
                EXPECT_EQ(bytes.size(), s.size);
            }
        }
    }
}

TEST(ElfFile, MissingFileSaysSo)
{
    // FromPath itself reports nothing here; the missing file shows up in ReadSections and in the
    // error text.
    ElfFile f = ElfFile::FromPath(std::string(VN_BINARY_DIR) + "/no-such-library.so");
    EXPECT_FALSE(f.ReadSections());
    EXPECT_NE(f.Error().find("cannot open"), std::string::npos) << f.Error();
}

}  // namespace
