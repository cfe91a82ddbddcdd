/*
 * Turns a header, name and chunk into one file buffer and reads such a buffer back. Writer and
 * reader share the same offset helpers, which keeps both sides in step. Parsing checks the size,
 * then the magic words, then the chunk length, and each check relies on the ones before it.
 */
#include "document/ProgramFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Written byte by byte, so the result does not depend on the host: 0x43636E4B becomes 43 63 6E 4B.
void PutBigEndian(uint8_t* at, uint32_t value) noexcept
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian(const uint8_t* at) noexcept
{
    // Each byte is widened to unsigned first; as a plain int, a byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

constexpr std::size_t ChunkSizeOffset(FxFileKind kind) noexcept
{
    // The chunk size is the last word of the header: offset 56 for a program, 156 for a bank.
    return kind == FxFileKind::Program ? FX_PROGRAM_HEADER_SIZE - 4 : FX_BANK_HEADER_SIZE - 4;
}

constexpr std::size_t HeaderSize(FxFileKind kind) noexcept
{
    return kind == FxFileKind::Program ? FX_PROGRAM_HEADER_SIZE : FX_BANK_HEADER_SIZE;
}

}  // namespace

uint32_t FxFileMagic(FxFileKind kind) noexcept
{
    return kind == FxFileKind::Program ? FX_PROGRAM_CHUNK_MAGIC : FX_BANK_CHUNK_MAGIC;
}

const char* FxFileExtension(FxFileKind kind) noexcept
{
    return kind == FxFileKind::Program ? "fxp" : "fxb";
}

std::string CutNarrowName(std::string_view name, std::size_t maxBytes)
{
    if (name.size() <= maxBytes) return std::string(name);
    // Here name[end] is the first byte dropped. With two ASCII letters, a two-byte character and
    // maxBytes 3, index 3 is a continuation byte, so end moves to 2 and only the letters stay.
    std::size_t end = maxBytes;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (end > 0 && (static_cast<uint8_t>(name[end]) & 0xC0) == 0x80) --end;
    return std::string(name.substr(0, end));
}

std::vector<uint8_t> WriteChunkFile(FxFileKind kind, const FxHeader& header, std::string_view programName,
                                    std::span<const uint8_t> chunk)
{
    const std::size_t headerSize = HeaderSize(kind);
    // The zero fill supplies the byte that ends the name and the unused header bytes.
    std::vector<uint8_t> file(headerSize + chunk.size(), 0);
    const uint32_t words[] = {header.chunkMagic, header.byteSize,      header.fileMagic,   header.formatVersion,
                              header.pluginId,   header.pluginVersion, header.programCount};
    // Seven words take 28 bytes and end exactly where the name field starts.
    for (std::size_t i = 0; i < std::size(words); ++i) PutBigEndian(file.data() + 4 * i, words[i]);
    if (kind == FxFileKind::Program) {
        const std::string name = CutNarrowName(programName, FX_NAME_MAX_BYTES);
        std::memcpy(file.data() + FX_NAME_OFFSET, name.data(), name.size());
    }
    PutBigEndian(file.data() + ChunkSizeOffset(kind), static_cast<uint32_t>(chunk.size()));
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!chunk.empty()) std::memcpy(file.data() + headerSize, chunk.data(), chunk.size());
    return file;
}

bool IsCompatibleFxId(uint32_t fileId, uint32_t ownId) noexcept
{
    return fileId == ownId || fileId == FX_ANY_PLUGIN_ID || fileId == FX_ENGINE_PLUGIN_ID ||
           ownId == FX_ENGINE_PLUGIN_ID;
}

FxReadStatus ParseChunkFile(FxFileKind kind, std::span<const uint8_t> bytes, FxChunkFile& out)
{
    const std::size_t headerSize = HeaderSize(kind);
    // Has to come first, since the reads below use fixed offsets within the header.
    if (bytes.size() < headerSize) return FxReadStatus::TooShort;
    const uint8_t* p = bytes.data();
    out.header = FxHeader{GetBigEndian(p),      GetBigEndian(p + 4),  GetBigEndian(p + 8), GetBigEndian(p + 12),
                          GetBigEndian(p + 16), GetBigEndian(p + 20), GetBigEndian(p + 24)};
    if (out.header.chunkMagic != FX_CHUNK_MAGIC || out.header.fileMagic != FxFileMagic(kind))
        return FxReadStatus::NotAChunkFile;
    out.programName.clear();
    if (kind == FxFileKind::Program) {
        const char* name = reinterpret_cast<const char*>(p + FX_NAME_OFFSET);
        // Bounded by the field size, so a name without a zero byte does not run into the next
        // field.
        out.programName.assign(name, strnlen(name, FX_NAME_FIELD_SIZE));
    }
    const auto declared = static_cast<int32_t>(GetBigEndian(p + ChunkSizeOffset(kind)));
    // The subtraction cannot wrap after the size check above. A program file of 100 bytes leaves
    // 40 for the chunk: a declared 41 fails, 40 passes, and with 30 the last ten bytes are
    // ignored.
    if (declared < 0 || static_cast<std::size_t>(declared) > bytes.size() - headerSize)
        return FxReadStatus::ChunkTruncated;
    out.chunk = bytes.subspan(headerSize, static_cast<std::size_t>(declared));
    return FxReadStatus::Ok;
}
