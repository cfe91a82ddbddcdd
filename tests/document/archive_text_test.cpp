/*
 * Pins the byte form of archived strings, writing and reading separately. The writer is compared
 * with literal bytes, while the reader gets hand-built records in wide and narrow form with each
 * length size, and then a record cut at each possible point, which must raise endOfFile.
 */
#include "document/ArchiveText.h"

#include <gtest/gtest.h>

#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"

namespace {
using vn::testkit::ArchiveBytes;
using vn::testkit::LengthForm;
using vn::testkit::LoadArchive;

TEST(ArchiveText, WritesTheUnicodeForm)
{
    // The length counts UTF-16 units, not bytes: two characters give length 2 and four bytes, low
    // byte first. An empty string still has the marker and a zero length.
    auto bytes = vn::testkit::StoreBytes([](CArchive& ar) { ArchiveWriteWString(ar, u"A\u00e9"); });
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 0xFF, 2, 'A', 0, 0xE9, 0}));
    EXPECT_EQ(vn::testkit::StoreBytes([](CArchive& ar) { ArchiveWriteWString(ar, u""); }),
              (std::vector<std::uint8_t>{0xFF, 0xFE, 0xFF, 0}));
}

TEST(ArchiveText, ReadsEitherFormWithEveryLengthEscape)
{
    const std::u16string text = u"Osc \u00e9";
    struct Case {
        ArchiveBytes bytes;
        const char* what;
    };
    // The longer length forms are used although the length fits a byte. The narrow text is UTF-8,
    // so its 6 bytes decode to 5 units.
    const Case cases[] = {
        {ArchiveBytes().Wide(text), "wide, byte length"},
        {ArchiveBytes().Wide(text, LengthForm::Word), "wide, word length"},
        {ArchiveBytes().Wide(text, LengthForm::Dword), "wide, dword length"},
        {ArchiveBytes().Narrow("Osc \xc3\xa9"), "narrow, byte length"},
        {ArchiveBytes().Narrow("Osc \xc3\xa9", LengthForm::Word), "narrow, word length"},
        {ArchiveBytes().Narrow("Osc \xc3\xa9", LengthForm::Dword), "narrow, dword length"},
    };
    for (const Case& c : cases) {
        LoadArchive load(c.bytes);
        std::u16string read;
        ArchiveReadWString(load.ar(), read);
        EXPECT_EQ(read, text) << c.what;
        EXPECT_EQ(load.Remaining(), 0u) << c.what;
    }
    // 300 units do not fit a one-byte length.
    const std::u16string longText(300, u'x');
    LoadArchive load(ArchiveBytes().Wide(longText));
    std::u16string read;
    ArchiveReadWString(load.ar(), read);
    EXPECT_EQ(read, longText);
}

TEST(ArchiveText, EveryTruncationRaisesEndOfFile)
{
    const auto full = ArchiveBytes().Wide(u"abc").bytes();
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        LoadArchive load(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(cut)));
        std::u16string read = u"unchanged";
        try {
            ArchiveReadWString(load.ar(), read);
            ADD_FAILURE() << "no exception at cut " << cut;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << cut;
        }
    }
}

}  // namespace
