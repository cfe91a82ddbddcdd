/*
 * Pins the archive format of plain values, counts and strings, and the behaviour of block reads,
 * buffering and wrong-way access. Most tests compare bytes in both directions: a hand-written
 * fixture is decoded, and what StoreBytes produces is matched against expected bytes. Counts and
 * string lengths grow through escape values, so many cases sit just below, on or above one of
 * them. Values carry no type tags, so a reader must extract the same types in the same order as
 * the writer stored them.
 */
#include "platform/mfc/CArchive.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <functional>

using vn::testkit::ArchiveBytes;
using vn::testkit::LengthForm;
using vn::testkit::LoadArchive;
using vn::testkit::StoreBytes;

namespace {

// Types whose archive width would be a guess do not compile.
template <class T>
constexpr bool kStorable = requires(CArchive& ar, T v)
{
    // Only the validity of the expression is tested; no archive is created and nothing runs.
    ar << v;
};
static_assert(kStorable<int> && kStorable<long long> && kStorable<const CObject*> && kStorable<const char16_t*>);
// These types differ in size between platforms: long has 4 bytes on Windows and 8 on 64-bit Linux,
// and wchar_t has 2 or 4.
static_assert(!kStorable<long> && !kStorable<unsigned long> && !kStorable<wchar_t>);
// Pointers convert to bool implicitly, so without a guard these would compile and store a truth
// value.
static_assert(!kStorable<const char*> && !kStorable<int*> && !kStorable<const void*>);

using Bytes = std::vector<std::uint8_t>;

TEST(ArchivePrimitives, LittleEndianFixtureDecodes)
{
    const Bytes fixture = {0x01,                                            // bool
                           0xFE,                                            // BYTE
                           0x34, 0x12,                                      // WORD
                           0xFE, 0xFF,                                      // short -2
                           0x78, 0x56, 0x34, 0x12,                          // DWORD
                           0xFF, 0xFF, 0xFF, 0xFF,                          // int -1
                           0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // double -2.5
                           0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    LoadArchive load(fixture);
    bool b = false;
    unsigned char by = 0;
    unsigned short w = 0;
    short s = 0;
    unsigned int dw = 0;
    int i = 0;
    float f = 0;
    double d = 0;
    unsigned long long q = 0;
    // The types of the variables alone decide how many bytes are taken. The nine values use 34
    // bytes with no padding between them.
    load.ar() >> b >> by >> w >> s >> dw >> i >> f >> d >> q;
    EXPECT_TRUE(b);
    EXPECT_EQ(by, 0xFE);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(dw, 0x12345678u);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(q, 0x0102030405060708ull);

    const Bytes stored = StoreBytes([](CArchive& ar) {
        ar << true << static_cast<unsigned char>(0xFE) << static_cast<unsigned short>(0x1234) << static_cast<short>(-2)
           << 0x12345678u << -1 << 1.5f << -2.5 << 0x0102030405060708ull;
    });
    EXPECT_EQ(stored, fixture);
}

TEST(ArchivePrimitives, RawBlocksAnswerTheCountRead)
{
    // A block read answers how many bytes it got and does not throw at the end: 2, then the single
    // byte left, then 0. The typed read after that has no count to return and raises endOfFile.
    LoadArchive load(Bytes{1, 2, 3});
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(load.ar().Read(buffer, 2), 2u);
    EXPECT_EQ(load.ar().Read(buffer, 8), 1u);
    // The second read starts again at the front of the buffer, so its one byte replaced the 1.
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(load.ar().Read(buffer, 8), 0u);
    int v = 0;
    try {
        load.ar() >> v;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(ArchivePrimitives, BlocksCrossTheTransferBuffer)
{
    // 5000 ints, a block of 10000 bytes and one closing byte make 30001 bytes, so small and large
    // transfers follow each other without a break.
    std::vector<int> values(5000);
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<int>(k * 7919);
    const Bytes big(10000, 0xAB);
    const Bytes stored = StoreBytes([&](CArchive& ar) {
        for (int v : values) ar << v;
        ar.Write(big.data(), static_cast<unsigned>(big.size()));
        ar << static_cast<unsigned char>(0x5A);
    });
    ASSERT_EQ(stored.size(), values.size() * 4 + big.size() + 1);
    LoadArchive load(stored);
    for (int expected : values) {
        int v = 0;
        load.ar() >> v;
        ASSERT_EQ(v, expected);
    }
    Bytes back(big.size());
    EXPECT_EQ(load.ar().Read(back.data(), static_cast<unsigned>(back.size())), big.size());
    EXPECT_EQ(back, big);
    // The closing byte comes out right only if the block read stopped exactly at its end.
    unsigned char last = 0;
    load.ar() >> last;
    EXPECT_EQ(last, 0x5A);
}

TEST(ArchivePrimitives, FlushWhileLoadingPutsTheFileAtTheFirstUnreadByte)
{
    LoadArchive load(Bytes{1, 2, 3, 4, 5, 6});
    unsigned short w = 0;
    load.ar() >> w;
    // Two of six bytes were extracted, so four remain even if the archive had read ahead. The
    // direct file read then gets 3, the first byte not yet extracted.
    EXPECT_EQ(load.Remaining(), 4u);
    std::uint8_t raw = 0;
    EXPECT_EQ(load.file().Read(&raw, 1), 1u);
    EXPECT_EQ(raw, 3);
}

struct CountCase {
    const char* name;
    Bytes bytes;
    std::uint64_t value;
    // Lets failure messages show the case name instead of a dump of the struct.
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
};

class ArchiveCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(ArchiveCounts, FixtureDecodes)
{
    LoadArchive load(GetParam().bytes);
    EXPECT_EQ(load.ar().ReadCount(), GetParam().value);
    // With nothing left over, the decoder is known to have consumed the escapes as well as the
    // value.
    EXPECT_EQ(load.Remaining(), 0u);
}

// A word of 0xFFFF means that a 32-bit count follows, and 0xFFFFFFFF there means a 64-bit one.
// 70000 is 0x00011170, hence the bytes 70 11 01 00 behind the escape. A small value behind an
// escape is accepted too, although the word form would have held it.
INSTANTIATE_TEST_SUITE_P(Table, ArchiveCounts,
                         ::testing::Values(CountCase{"zero", {0x00, 0x00}, 0}, CountCase{"word", {0x05, 0x00}, 5},
                                           CountCase{"largest_word", {0xFE, 0xFF}, 0xFFFE},
                                           CountCase{"escape_to_dword", {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, 70000},
                                           CountCase{"escape_small_value", {0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}, 3},
                                           CountCase{"escape_to_qword",
                                                     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01,
                                                      0x00, 0x00, 0x00},
                                                     0x100000000ull}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0xFFFE is the largest count that fits a word. 0xFFFF is the escape itself, so that count already
// needs the 32-bit form.
TEST(ArchiveCounts, WriterUsesTheEscapeFromFFFF)
{
    const struct {
        std::uint64_t count;
        Bytes bytes;
    } cases[] = {
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreBytes([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
}

// The input is a builder and not plain bytes, so cases can be put together from lengths and text;
// text is the expected UTF-16 result.
struct StringCase {
    const char* name;
    ArchiveBytes bytes;
    std::u16string text;
    friend void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }
};

class ArchiveStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(ArchiveStrings, FixtureDecodes)
{
    LoadArchive load(GetParam().bytes);
    CString s;
    load.ar() >> s;
    EXPECT_EQ(s.str(), GetParam().text);
    EXPECT_EQ(load.Remaining(), 0u);
}

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}
std::u16string Repeat16(char16_t c, std::size_t n)
{
    return std::u16string(n, c);
}

// A string length starts as a byte; 0xFF moves on to a word and 0xFFFF from there to 32 bits. The
// word 0xFFFE marks wide text, and the length then starts over with a byte. Narrow lengths count
// UTF-8 bytes, so the four bytes of the narrow_utf8 case become three characters. Wide lengths
// count UTF-16 units, two of them for U+1F3B5.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveStrings,
    ::testing::Values(
        StringCase{"narrow_empty", ArchiveBytes().Byte(0), u""},
        StringCase{"narrow_byte_length", ArchiveBytes().Byte(3).Raw("abc"), u"abc"},
        StringCase{"narrow_utf8", ArchiveBytes().Byte(4).Raw("K\xC3\xA4s"), u"K\u00E4s"},
        StringCase{"narrow_longest_byte_length", ArchiveBytes().Narrow(Repeat('x', 254)), Repeat16(u'x', 254)},
        StringCase{"narrow_word_length", ArchiveBytes().Byte(0xFF).Word(255).Raw(Repeat('y', 255)),
                   Repeat16(u'y', 255)},
        StringCase{"narrow_word_length_small", ArchiveBytes().Narrow("ab", LengthForm::Word), u"ab"},
        StringCase{"narrow_dword_length", ArchiveBytes().Byte(0xFF).Word(0xFFFF).Dword(2).Raw("cd"), u"cd"},
        StringCase{"narrow_dword_length_big", ArchiveBytes().Narrow(Repeat('z', 0x10000), LengthForm::Dword),
                   Repeat16(u'z', 0x10000)},
        StringCase{"narrow_qword_length", ArchiveBytes().Narrow("ef", LengthForm::Qword), u"ef"},
        StringCase{"wide_empty", ArchiveBytes().Byte(0xFF).Word(0xFFFE).Byte(0), u""},
        StringCase{"wide_byte_length", ArchiveBytes().Byte(0xFF).Word(0xFFFE).Byte(2).Word(u'h').Word(0x20AC),
                   u"h\u20AC"},
        StringCase{"wide_word_length", ArchiveBytes().Wide(Repeat16(u'w', 300)), Repeat16(u'w', 300)},
        StringCase{"wide_word_length_small", ArchiveBytes().Wide(u"ab", LengthForm::Word), u"ab"},
        StringCase{"wide_dword_length", ArchiveBytes().Wide(u"\U0001F3B5", LengthForm::Dword), u"\U0001F3B5"},
        StringCase{"wide_dword_length_big", ArchiveBytes().Wide(Repeat16(u'q', 0xFFFE)), Repeat16(u'q', 0xFFFE)},
        StringCase{"wide_qword_length", ArchiveBytes().Wide(u"gh", LengthForm::Qword), u"gh"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveStrings, WriterUsesTheWideFormWithTheShortestLength)
{
    // A CString and a char16_t literal must produce the same bytes: FF, the wide mark FE FF, then
    // the length 2.
    EXPECT_EQ(StoreBytes([](CArchive& ar) { ar << CString(u"ab"); }), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0}));
    EXPECT_EQ(StoreBytes([](CArchive& ar) { ar << u"ab"; }), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0}));
    // The lengths sit at the edges of the forms. 254 is the last byte length because 255 is an
    // escape, and 0xFFFD the last word length because 0xFFFE is taken by the wide mark. A string
    // of 0xFFFE units therefore has both escapes before its 32-bit length.
    const struct {
        std::size_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const Bytes stored = StoreBytes([&](CArchive& ar) { ar << CString(Repeat16(u'a', c.length)); });
        // Asserted before the prefix is cut out, since that needs at least so many bytes. Each
        // unit of text adds two.
        ASSERT_EQ(stored.size(), c.prefix.size() + 2 * c.length) << c.length;
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(c.prefix.size())), c.prefix) << c.length;
        LoadArchive load(stored);
        EXPECT_EQ(load.ar().ReadCString().GetLength(), static_cast<int>(c.length));
    }
}

TEST(ArchiveModes, ReadingAStoringArchiveIsWriteOnlyAndTheReverseReadOnly)
{
    // The file is declared before the archive that points to it, so it is destroyed after it.
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    int v = 0;
    CString s;
    // The cause names what the archive can do, not what was tried: reading from a storing archive
    // gives writeOnly. The raw Read is refused as well, rather than answering a count of 0.
    const std::function<void()> reads[] = {
        [&] { storing >> v; },
        [&] { storing >> s; },
        [&] { storing.ReadCount(); },
        [&] { storing.ReadObject(nullptr); },
        [&] {
            std::uint8_t b;
            storing.Read(&b, 1);
        },
    };
    for (const auto& read : reads) {
        try {
            read();
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        }
    }
    // The four bytes would be enough for an int, so the refusals below come from the direction and
    // not from a lack of data.
    LoadArchive load(Bytes{1, 2, 3, 4});
    const std::function<void()> writes[] = {
        [&] { load.ar() << 5; },
        [&] { load.ar() << CString(u"x"); },
        [&] { load.ar().WriteCount(1); },
        [&] { load.ar().WriteObject(nullptr); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
        }
    }
    // The refused calls leave both archives in their mode, and the storing one still attached to
    // its file.
    EXPECT_TRUE(load.ar().IsLoading());
    EXPECT_TRUE(storing.IsStoring());
    EXPECT_EQ(storing.GetFile(), &file);
}

}  // namespace
