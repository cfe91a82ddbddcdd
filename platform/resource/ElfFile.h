#pragma once
// A small reader of the section table of a 64-bit little-endian ELF file,
// for files that may be truncated or malformed: every offset and size is
// checked against the file before it is used.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ElfSection {
    std::string name;
    uint32_t type = 0;    // SHT_*; 8 = no bits in the file
    uint64_t flags = 0;   // SHF_*; 2 = loaded into memory
    uint64_t offset = 0;  // in the file
    uint64_t size = 0;
};

class ElfFile {
public:
    // Reads from a file (opened for reading until destruction) ...
    static ElfFile FromPath(const std::string& path);
    // ... or from bytes held by the caller.
    static ElfFile FromBytes(std::vector<uint8_t> bytes);

    // Reads the header and the section table; false with Error() set when
    // the file cannot be read or is not a well-formed 64-bit LE ELF file.
    bool ReadSections();
    const std::vector<ElfSection>& Sections() const noexcept { return sections_; }
    std::optional<ElfSection> Find(std::string_view name) const;
    // The section's bytes; false with Error() set when they lie outside the file.
    bool ReadContents(const ElfSection& section, std::vector<uint8_t>& out);

    const std::string& Error() const noexcept { return error_; }
    uint64_t FileSize() const noexcept { return size_; }

private:
    bool ReadAt(uint64_t offset, void* dst, uint64_t count);
    bool InFile(uint64_t offset, uint64_t count) const noexcept;
    bool Fail(std::string text);

    std::string path_;
    std::ifstream file_;
    std::vector<uint8_t> bytes_;
    bool fromBytes_ = false;
    bool open_ = false;
    uint64_t size_ = 0;
    std::vector<ElfSection> sections_;
    std::string error_;
};
