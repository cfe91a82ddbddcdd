#pragma once
// Program (fxp) and bank (fxb) files in parameter-list form, for hosted
// plug-ins whose programs are not chunks: big-endian words, a 156-byte bank
// header, then per program a 56-byte record header and its normalised
// parameter values. Pure functions on byte buffers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t FX_PROGRAM_LIST_MAGIC = 0x4678436B;  // "FxCk"
inline constexpr uint32_t FX_BANK_LIST_MAGIC = 0x4678426B;     // "FxBk"
inline constexpr std::size_t FX_LIST_BANK_HEADER_SIZE = 156;
inline constexpr std::size_t FX_LIST_RECORD_HEADER_SIZE = 56;
inline constexpr std::size_t FX_LIST_NAME_OFFSET = 28;
inline constexpr std::size_t FX_LIST_NAME_SIZE = 28;

// The seven leading words of a header as CUG_with_patches::InitFxHeader
// fills them (host order).
using FxHeaderWords = std::array<uint32_t, 7>;

// Writes a bank header: the words, then 128 zero bytes.
void AppendListBankHeader(std::vector<uint8_t>& out, const FxHeaderWords& words);

// One program record: the words (the seventh is the value count), the name
// field as it stands, then the values.
void AppendListProgram(std::vector<uint8_t>& out, const FxHeaderWords& words,
                       const std::array<char, FX_LIST_NAME_SIZE>& name, std::span<const float> values);

// Writes a program's name over the name field: at most 27 bytes (a name is
// never cut inside a character) and a zero; bytes after the zero keep what
// an earlier, longer name left there.
void PutListName(std::array<char, FX_LIST_NAME_SIZE>& field, std::string_view name);

// Reads the parts of a file in order; every read answers nullopt (and reads
// nothing) once the file ends before the part.
class ListFileReader {
public:
    explicit ListFileReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    struct Header {
        uint32_t plugin_id = 0;
        int32_t count = 0;  // bank: programs; program record: values that follow
        std::string name;   // program record: up to its first zero, at most 28 bytes
    };
    std::optional<Header> BankHeader();
    std::optional<Header> ProgramHeader();
    std::optional<float> Value();

private:
    std::optional<uint32_t> Word(std::size_t at) const;

    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
};
