/*
 * Opens an ELF image from disk or from a byte vector and turns its section table into a list that
 * can be searched by name. ReadSections has to succeed before Find has anything to search, and
 * ReadContents then takes such an entry and fetches its bytes. Both kinds of source go through
 * ReadAt, which asks InFile about the range first, so the parsing code need not know where the
 * bytes live. The reading methods report trouble through Fail, which puts the path in front of the
 * message.
 */
#include "platform/resource/ElfFile.h"

#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kHeaderSize = 64;
constexpr uint64_t kSectionHeaderSize = 64;
constexpr uint16_t kSectionIndexEscape = 0xFFFF;  // SHN_XINDEX
constexpr uint32_t kNoBits = 8;                   // SHT_NOBITS
// With at most 1048576 sections and an entry size of at most 65535, the table size computed in
// ReadSections stays far below the 64-bit limit.
constexpr uint64_t kMaxSections = 1u << 20;

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened before its shift; p[3] << 24 on a promoted int could run into the sign
    // bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p)
{
    return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

struct RawSection {
    uint32_t name;
    uint32_t type;
    uint64_t flags;
    uint64_t offset;
    uint64_t size;
    uint32_t link;
};

RawSection Decode(const uint8_t* h)
{
    // Bytes 16 to 23 of the header, the load address, are skipped because nothing here uses them.
    return RawSection{Le32(h), Le32(h + 4), Le64(h + 8), Le64(h + 24), Le64(h + 32), Le32(h + 40)};
}

}  // namespace

ElfFile ElfFile::FromPath(const std::string& path)
{
    ElfFile f;
    f.path_ = path;
    f.file_.open(path, std::ios::binary);
    if (!f.file_) {
        f.error_ = "cannot open " + path;
        return f;
    }
    f.file_.seekg(0, std::ios::end);
    const auto end = f.file_.tellg();
    if (end < 0) {
        f.error_ = "cannot read " + path;
        return f;
    }
    f.size_ = static_cast<uint64_t>(end);
    f.open_ = true;
    return f;
}

ElfFile ElfFile::FromBytes(std::vector<uint8_t> bytes)
{
    ElfFile f;
    f.path_ = "(memory)";
    f.bytes_ = std::move(bytes);
    f.fromBytes_ = true;
    f.open_ = true;
    f.size_ = f.bytes_.size();
    return f;
}

bool ElfFile::Fail(std::string text)
{
    error_ = path_ + ": " + text;
    return false;
}

bool ElfFile::InFile(uint64_t offset, uint64_t count) const noexcept
{
    // Written without offset + count, which could wrap around. With size_ 100, offset 90 and count
    // 20 the test is 20 <= 10, so false. The left comparison must come first, or the subtraction
    // could underflow.
    return offset <= size_ && count <= size_ - offset;
}

bool ElfFile::ReadAt(uint64_t offset, void* dst, uint64_t count)
{
    if (!InFile(offset, count)) return false;
    if (count == 0) return true;
    if (fromBytes_) {
        std::memcpy(dst, bytes_.data() + offset, count);
        return true;
    }
    if (offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max())) return false;
    // A short read leaves the fail bit set, and seekg does nothing while it is on.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(static_cast<char*>(dst), static_cast<std::streamsize>(count));
    return file_.good() || static_cast<uint64_t>(file_.gcount()) == count;
}

bool ElfFile::ReadSections()
{
    sections_.clear();
    if (!open_) return false;
    uint8_t h[kHeaderSize];
    // Four bytes are tested on their own so that a tiny file of another kind is reported as not
    // ELF rather than as too short.
    if (!ReadAt(0, h, 4) || h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return Fail("not an ELF file");
    if (!ReadAt(0, h, kHeaderSize)) return Fail("too short for an ELF header");
    if (h[4] != 2 || h[5] != 1) return Fail("not a 64-bit little-endian ELF file");
    const uint64_t shoff = Le64(h + 40);
    const uint16_t shentsize = Le16(h + 58);
    uint64_t shnum = Le16(h + 60);
    uint64_t shstrndx = Le16(h + 62);
    if (shoff == 0) return Fail("no section table");
    if (shentsize < kSectionHeaderSize) return Fail("bad section header size");
    uint8_t first[kSectionHeaderSize];
    if (!ReadAt(shoff, first, kSectionHeaderSize)) return Fail("section table outside the file");
    const RawSection zero = Decode(first);
    if (shnum == 0) shnum = zero.size;  // large tables keep their count in section 0
    // The header field has 16 bits; for a larger index it holds the escape value and section 0
    // carries the real one.
    if (shstrndx == kSectionIndexEscape) shstrndx = zero.link;
    if (shnum == 0 || shnum > kMaxSections) return Fail("bad section count");
    // Checking the whole table before the reserve below keeps a false count in a small file from
    // causing a large allocation.
    if (!InFile(shoff, shnum * shentsize)) return Fail("section table outside the file");
    if (shstrndx >= shnum) return Fail("bad section name table index");

    std::vector<RawSection> raw;
    raw.reserve(shnum);
    for (uint64_t i = 0; i < shnum; ++i) {
        uint8_t s[kSectionHeaderSize];
        if (!ReadAt(shoff + i * shentsize, s, kSectionHeaderSize)) return Fail("section table outside the file");
        raw.push_back(Decode(s));
    }
    const RawSection& names = raw[shstrndx];
    if (names.type == kNoBits || !InFile(names.offset, names.size)) return Fail("section name table outside the file");
    std::vector<char> table(names.size);
    if (!ReadAt(names.offset, table.data(), names.size)) return Fail("cannot read the section name table");

    sections_.reserve(raw.size());
    for (const RawSection& r : raw) {
        ElfSection s;
        // An offset past the table leaves the name empty but keeps the section, so positions still
        // match the file. The strnlen bound covers a missing final zero: in a table of 10 bytes,
        // offset 7 reads at most 3.
        if (r.name < table.size()) {
            const char* start = table.data() + r.name;
            s.name.assign(start, strnlen(start, table.size() - r.name));
        }
        s.type = r.type;
        s.flags = r.flags;
        s.offset = r.offset;
        s.size = r.size;
        sections_.push_back(std::move(s));
    }
    return true;
}

std::optional<ElfSection> ElfFile::Find(std::string_view name) const
{
    // With duplicate names the first in table order wins. The result is a copy, so it outlives a
    // later ReadSections.
    for (const ElfSection& s : sections_)
        if (s.name == name) return s;
    return std::nullopt;
}

bool ElfFile::ReadContents(const ElfSection& section, std::vector<uint8_t>& out)
{
    out.clear();
    // Such a section occupies no file bytes, so its offset and size are not checked and the result
    // is empty.
    if (section.type == kNoBits) return true;
    if (!InFile(section.offset, section.size)) return Fail("section " + section.name + " lies outside the file");
    out.resize(section.size);
    if (!ReadAt(section.offset, out.data(), section.size)) {
        out.clear();
        return Fail("cannot read section " + section.name);
    }
    return true;
}
