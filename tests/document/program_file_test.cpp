/*
 * Checks chunk-form program and bank files in memory: which plug-in accepts whose file, how a
 * program name is cut, and how the writer and the parser agree. The format tests build a valid
 * file with WriteChunkFile, some then damage its bytes, and ParseChunkFile has to give back the
 * content or a reason for refusal. The offsets used assume a program file with its name in bytes
 * 28 to 55, a big-endian chunk size at 56 and the chunk from 60. A parsed chunk is a view into the
 * file's bytes, so the file must outlive it.
 */
#include "document/ProgramFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Puts the first character in the top byte, so "abcd" gives 0x61626364. The cast to uint8_t comes
// before the widening so that a negative char can't spread its sign over the other bytes. The
// array of five admits four characters and the terminating zero.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

}  // namespace

TEST(FxIdentity, Table)
{
    struct Case {
        uint32_t file, own;
        bool accepted;
    };
    // The first column is the file's id, the second the id of the plug-in that reads it. Zero is
    // no wildcard: "abcd" refuses it, and the row with two zeros is a case of equal ids.
    const Case cases[] = {
        {Code("abcd"), Code("abcd"), true},   // the module's own files
        {Code("abcd"), Code("abce"), false},  // another plug-in's file
        {Code("    "), Code("abcd"), true},   // a file of any plug-in
        {Code("VNrk"), Code("abcd"), true},   // the engine's own files
        {Code("zzzz"), Code("VNrk"), true},   // the engine takes every file
        {0, Code("abcd"), false},
        {0, 0, true},
        {0x20202000, Code("abcd"), false},  // three blanks and a zero byte are not "any"
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCompatibleFxId(c.file, c.own), c.accepted) << std::hex << c.file << " into " << c.own;
}

TEST(FxFileFormat, ProgramNameIsCutWithoutSplittingACharacter)
{
    // The limit counts bytes, not characters. In the next case 18 + 2 = 20 exceeds 19, so the
    // whole last character goes and 18 bytes remain.
    EXPECT_EQ(CutNarrowName("abcdefghijklmnopqrstuvwxy", 19), "abcdefghijklmnopqrs");
    // 18 ASCII bytes then a two-byte character that would end at byte 20.
    EXPECT_EQ(CutNarrowName(std::string(18, 'a') + "\xC3\xA9", 19), std::string(18, 'a'));
    EXPECT_EQ(CutNarrowName("short", 19), "short");
}

TEST(FxFileFormat, WriteThenParseKeepsHeaderNameAndChunk)
{
    const auto chunk = Bytes({1, 2, 3, 4, 5});
    for (FxFileKind kind : {FxFileKind::Program, FxFileKind::Bank}) {
        FxHeader header;
        header.fileMagic = FxFileMagic(kind);
        header.pluginId = Code("Abcd");
        header.pluginVersion = 7;
        header.programCount = kind == FxFileKind::Program ? 1 : 128;
        const auto file = WriteChunkFile(kind, header, "Lead", chunk);
        FxChunkFile parsed;
        ASSERT_EQ(ParseChunkFile(kind, file, parsed), FxReadStatus::Ok);
        EXPECT_EQ(parsed.header.pluginId, header.pluginId);
        EXPECT_EQ(parsed.header.programCount, header.programCount);
        // The name is passed for both kinds, but a bank has no field for it, so it reads back
        // empty.
        EXPECT_EQ(parsed.programName, kind == FxFileKind::Program ? "Lead" : "");
        EXPECT_EQ(std::vector<uint8_t>(parsed.chunk.begin(), parsed.chunk.end()), chunk);
    }
}

TEST(FxFileFormat, DamagedFilesAreRefusedWithTheirReason)
{
    FxHeader header;
    header.fileMagic = FX_PROGRAM_CHUNK_MAGIC;
    const auto good = WriteChunkFile(FxFileKind::Program, header, "x", Bytes({9, 9, 9, 9}));

    // Overwrites one big-endian word in a copy, so each row starts from the undamaged file.
    auto withWord = [&](std::size_t offset, uint32_t value) {
        auto f = good;
        f[offset] = uint8_t(value >> 24);
        f[offset + 1] = uint8_t(value >> 16);
        f[offset + 2] = uint8_t(value >> 8);
        f[offset + 3] = uint8_t(value);
        return f;
    };
    struct Case {
        const char* what;
        FxFileKind kind;
        std::vector<uint8_t> bytes;
        FxReadStatus status;
    };
    // The good file has 64 bytes, a header of 60 and a chunk of 4. A declared size of 5 is
    // therefore one too many, while 2 is accepted and leaves bytes over. Read as a bank, the file
    // is shorter than that header, and the status shows that length is judged before the magic
    // words.
    const Case cases[] = {
        {"empty", FxFileKind::Program, {}, FxReadStatus::TooShort},
        {"59 bytes", FxFileKind::Program, std::vector<uint8_t>(good.begin(), good.begin() + 59),
         FxReadStatus::TooShort},
        {"program read as bank", FxFileKind::Bank, good, FxReadStatus::TooShort},
        {"no CcnK", FxFileKind::Program, withWord(0, Code("RIFF")), FxReadStatus::NotAChunkFile},
        {"parameter-list program", FxFileKind::Program, withWord(8, Code("FxCk")), FxReadStatus::NotAChunkFile},
        {"size beyond the file", FxFileKind::Program, withWord(56, 5), FxReadStatus::ChunkTruncated},
        {"negative size", FxFileKind::Program, withWord(56, 0xFFFFFFFF), FxReadStatus::ChunkTruncated},
        {"huge size", FxFileKind::Program, withWord(56, 0x7FFFFFFF), FxReadStatus::ChunkTruncated},
        {"smaller size", FxFileKind::Program, withWord(56, 2), FxReadStatus::Ok},
    };
    for (const Case& c : cases) {
        FxChunkFile parsed;
        EXPECT_EQ(ParseChunkFile(c.kind, c.bytes, parsed), c.status) << c.what;
    }
}

TEST(FxFileFormat, UnterminatedNameIsBoundedByItsField)
{
    FxHeader header;
    header.fileMagic = FX_PROGRAM_CHUNK_MAGIC;
    auto file = WriteChunkFile(FxFileKind::Program, header, "", {});
    // The fill ends at byte 55, just before the size word, so the file still parses.
    std::memset(file.data() + 28, 'n', 28);  // no zero byte in the name field
    FxChunkFile parsed;
    ASSERT_EQ(ParseChunkFile(FxFileKind::Program, file, parsed), FxReadStatus::Ok);
    EXPECT_EQ(parsed.programName, std::string(28, 'n'));
}

TEST(FxFileFormat, RandomDamageNeverReadsOutsideTheFile)
{
    // Whatever the bytes, an accepted file's chunk lies inside them and its
    // name inside the name field (the address sanitizer checks the reads).
    FxHeader header;
    header.fileMagic = FX_PROGRAM_CHUNK_MAGIC;
    const auto program = WriteChunkFile(FxFileKind::Program, header, "Lead", Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    header.fileMagic = FX_BANK_CHUNK_MAGIC;
    const auto bank = WriteChunkFile(FxFileKind::Bank, header, "", Bytes({9, 8, 7}));
    // The fixed seed repeats the same damage in every run, so a reported round can be reproduced.
    std::mt19937 random(20261221);
    for (int round = 0; round < 4000; ++round) {
        const FxFileKind kind = round % 2 ? FxFileKind::Program : FxFileKind::Bank;
        // Of every four rounds, 0 reads the program file as a bank, 1 reads it as a program, 2
        // reads the bank as a bank and 3 reads it as a program.
        std::vector<uint8_t> bytes = round % 4 < 2 ? program : bank;  // also each read as the other kind
        // One to four edits. A cut at position 0 empties the file, and the loop must then stop
        // because the modulo below would divide by zero.
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !bytes.empty(); --edits) {
            const size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                bytes.resize(at);
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random()));
                break;
            }
        }
        const std::vector<uint8_t> file(bytes);  // exactly sized: reads past it are caught
        FxChunkFile parsed;
        if (ParseChunkFile(kind, file, parsed) != FxReadStatus::Ok) continue;
        ASSERT_LE(parsed.programName.size(), 28u) << round;
        // An empty chunk has no bytes to check, and its pointer need not lie in the file.
        if (parsed.chunk.empty()) continue;
        ASSERT_GE(parsed.chunk.data(), file.data()) << round;
        ASSERT_LE(parsed.chunk.data() + parsed.chunk.size(), file.data() + file.size()) << round;
    }
}
