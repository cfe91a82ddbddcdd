#pragma once

// Byte layout of program (fxp) and bank (fxb) files in chunk form: a header
// of big-endian 32-bit words, then the opaque chunk of the module. Pure
// functions on byte buffers; CUG_with_patches does the file and dialog work.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class FxFileKind { Program, Bank };

inline constexpr uint32_t FX_CHUNK_MAGIC = 0x43636E4B;          // "CcnK"
inline constexpr uint32_t FX_PROGRAM_CHUNK_MAGIC = 0x46504368;  // "FPCh"
inline constexpr uint32_t FX_BANK_CHUNK_MAGIC = 0x46424368;     // "FBCh"
inline constexpr uint32_t FX_ANY_PLUGIN_ID = 0x20202020;        // "    "
inline constexpr uint32_t FX_ENGINE_PLUGIN_ID = 0x564E726B;     // "VNrk"

inline constexpr std::size_t FX_PROGRAM_HEADER_SIZE = 60;
inline constexpr std::size_t FX_BANK_HEADER_SIZE = 160;
inline constexpr std::size_t FX_NAME_OFFSET = 28;
inline constexpr std::size_t FX_NAME_FIELD_SIZE = 28;
// The stored program name: at most this many bytes, then a zero byte.
inline constexpr std::size_t FX_NAME_MAX_BYTES = 19;
// Files are read whole into memory; larger ones are refused.
inline constexpr std::size_t FX_MAX_FILE_SIZE = std::size_t{256} << 20;

// The seven leading header words, in host order.
struct FxHeader {
    uint32_t chunkMagic = FX_CHUNK_MAGIC;
    uint32_t byteSize = 0;
    uint32_t fileMagic = 0;
    uint32_t formatVersion = 1;
    uint32_t pluginId = 0;
    uint32_t pluginVersion = 0;
    uint32_t programCount = 1;
};

uint32_t FxFileMagic(FxFileKind kind) noexcept;
const char* FxFileExtension(FxFileKind kind) noexcept;  // "fxp" or "fxb"

// Cuts a narrow (UTF-8) name to at most maxBytes without splitting a character.
std::string CutNarrowName(std::string_view name, std::size_t maxBytes);

// A whole file: header (60 bytes for a program with the name at 28, 160 for a
// bank with zeros from 28), then the chunk. The name is ignored for banks.
std::vector<uint8_t> WriteChunkFile(FxFileKind kind, const FxHeader& header, std::string_view programName,
                                    std::span<const uint8_t> chunk);

// Whether a file made by the plug-in fileId may be loaded into a module whose
// own id is ownId: the same id, a file of any plug-in ("    "), or either id
// being the engine's own "VNrk".
bool IsCompatibleFxId(uint32_t fileId, uint32_t ownId) noexcept;

enum class FxReadStatus {
    Ok,
    TooShort,        // shorter than its header
    NotAChunkFile,   // no "CcnK", or the magic of the other kind
    ChunkTruncated,  // the declared chunk size is negative or beyond the file
};

struct FxChunkFile {
    FxHeader header;
    std::string programName;         // programs only; up to its zero byte, at most 28 bytes
    std::span<const uint8_t> chunk;  // view into the parsed bytes
};

// Parses a file of the given kind. Nothing of out is meaningful unless Ok.
FxReadStatus ParseChunkFile(FxFileKind kind, std::span<const uint8_t> bytes, FxChunkFile& out);
