/*
 * Walks the chunk tree of a RIFF file once and copies sizes, positions and bytes to the outputs
 * registered in the table. The order of calls is AddChunk for the wanted chunks, OpenFromCFile,
 * then ReadChunks. ReadHeader sets the bounds of the outermost level, ReadChunkHeader checks each
 * chunk against the level that holds it, and FindMatch and Fill deliver the data. Exceptions from
 * the file are caught and recorded as a problem, so callers see return values only.
 */
#include "platform/riff/CRiffFile.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/mfc/CFile.h"

namespace {

constexpr uint32_t kRiff = RiffCode("RIFF");
constexpr uint32_t kList = RiffCode("LIST");
constexpr uint64_t kHeaderBytes = 8;
constexpr uint64_t kTypeBytes = 4;

uint32_t ReadLe32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

int CRiffFile::OpenFromCFile(CFile& file, uint32_t& form_type)
{
    form_type = 0;
    file_ = &file;
    problem_ = Problem::NONE;
    try {
        length_ = file.GetLength();
    } catch (const std::exception&) {
        file_ = nullptr;
        Note(Problem::READ_FAILED);
        return 1;
    }
    return ReadHeader(form_type);
}

int CRiffFile::ReadHeader(uint32_t& form_type)
{
    form_type = 0;
    if (!file_) return 1;
    try {
        std::array<uint8_t, kHeaderBytes + kTypeBytes> header{};
        file_->Seek(0, CFile::begin);
        if (file_->Read(header.data(), static_cast<unsigned>(header.size())) != header.size() ||
            ReadLe32(header.data()) != kRiff) {
            Note(Problem::NOT_RIFF);
            return 1;
        }
        const uint64_t declared_end = kHeaderBytes + ReadLe32(header.data() + 4);
        // The declared size must at least cover the form type, which is counted as part of the
        // data.
        if (declared_end < kHeaderBytes + kTypeBytes) {
            Note(Problem::NOT_RIFF);
            return 1;
        }
        // A last chunk of odd size whose pad byte the writer left out is
        // still whole.
        if (declared_end > length_ + 1) Note(Problem::CHUNK_PAST_END);
        form_.id = kRiff;
        form_.type = ReadLe32(header.data() + kHeaderBytes);
        form_.data_start = kHeaderBytes;
        // A truncated file is still walked, but only as far as its real length.
        form_.data_end = std::min(declared_end, length_);
        form_type = form_.type;
        return 0;
    } catch (const std::exception&) {
        Note(Problem::READ_FAILED);
        return 1;
    }
}

CRiffFile::Step CRiffFile::ReadChunkHeader(uint64_t position, uint64_t parent_end, Chunk& out)
{
    // Fewer bytes than a header before the end are padding or junk.
    if (position >= parent_end || parent_end - position < kHeaderBytes) return Step::END;
    std::array<uint8_t, kHeaderBytes + kTypeBytes> header{};
    file_->Seek(static_cast<int64_t>(position), CFile::begin);
    if (file_->Read(header.data(), kHeaderBytes) != kHeaderBytes) {
        Note(Problem::READ_FAILED);
        return Step::STOP;
    }
    out.id = ReadLe32(header.data());
    const uint64_t size = ReadLe32(header.data() + 4);
    out.data_start = position + kHeaderBytes;
    if (size > parent_end - out.data_start) {
        Note(Problem::CHUNK_PAST_END);
        return Step::STOP;
    }
    out.data_end = out.data_start + size;
    out.type = 0;
    if (out.id == kList) {
        // The file position is already just behind the 8 header bytes, so the type is read without
        // another seek.
        if (size < kTypeBytes || file_->Read(header.data() + kHeaderBytes, kTypeBytes) != kTypeBytes) {
            Note(size < kTypeBytes ? Problem::CHUNK_PAST_END : Problem::READ_FAILED);
            return Step::STOP;
        }
        out.type = ReadLe32(header.data() + kHeaderBytes);
    }
    return Step::CHUNK;
}

const CRiffFile::riff_match* CRiffFile::FindMatch(uint32_t parent_type, uint32_t id) const noexcept
{
    // Searched from the back so that a later entry overrides an earlier one for the same pair.
    for (auto it = table_.rbegin(); it != table_.rend(); ++it)
        if (it->parent_type == parent_type && it->chunk_id == id) return &*it;
    return nullptr;
}

bool CRiffFile::Fill(const riff_match& match, const Chunk& chunk)
{
    const uint64_t size = chunk.data_end - chunk.data_start;
    // A partial element at the end is dropped: 10 bytes with an element size of 4 count as 2. An
    // element size of 0 or less gives 0 instead of a division by zero.
    if (match.count_out)
        *match.count_out = match.element_size > 0 ? static_cast<int64_t>(size / match.element_size) : 0;
    if (match.offset_out) *match.offset_out = static_cast<int64_t>(chunk.data_start);
    if (!match.data_out) return true;
    std::vector<uint8_t> bytes(size);
    file_->Seek(static_cast<int64_t>(chunk.data_start), CFile::begin);
    unsigned done = 0;
    // Read may return less than was asked for; only a return of 0 ends the loop early.
    while (done < size) {
        const unsigned got = file_->Read(bytes.data() + done, static_cast<unsigned>(size - done));
        if (got == 0) break;
        done += got;
    }
    // The caller's vector is replaced only after a complete read. The count and offset set above
    // stay filled even when this fails.
    if (done != size) {
        Note(Problem::READ_FAILED);
        return false;
    }
    *match.data_out = std::move(bytes);
    return true;
}

int CRiffFile::ReadChunks()
{
    if (!file_) return 0;
    struct Level {
        uint32_t type;
        uint64_t next;  // position of the next chunk header
        uint64_t end;
    };
    // An explicit stack instead of recursion, so nesting in the file cannot exhaust the call
    // stack.
    std::array<Level, kMaxDepth> stack{};
    int depth = 0;
    stack[0] = {form_.type, form_.data_start + kTypeBytes, form_.data_end};
    try {
        while (depth >= 0) {
            Level& level = stack[static_cast<size_t>(depth)];
            Chunk chunk;
            const Step step = ReadChunkHeader(level.next, level.end, chunk);
            if (step == Step::STOP) break;
            if (step == Step::END) {
                --depth;
                continue;
            }
            const uint64_t size = chunk.data_end - chunk.data_start;
            // Chunks start at even distances, so an odd size is followed by a pad byte: data from
            // 100 with size 5 ends at 105 and the next header is at 106. This is set before a LIST
            // is entered, so that the walk resumes behind the LIST once its level is popped.
            level.next = chunk.data_end + (size & 1);
            if (chunk.id == kList) {
                if (depth + 1 >= kMaxDepth) {
                    Note(Problem::TOO_DEEP);
                    continue;
                }
                stack[static_cast<size_t>(++depth)] = {chunk.type, chunk.data_start + kTypeBytes, chunk.data_end};
                continue;
            }
            // The parent type is that of the enclosing LIST or form, so the same identifier can be
            // registered separately for different parents. LIST chunks themselves never get here.
            if (const riff_match* match = FindMatch(level.type, chunk.id))
                if (!Fill(*match, chunk)) break;
        }
    } catch (const std::exception&) {
        Note(Problem::READ_FAILED);
    }
    // The file is not owned, so the pointer is dropped after the walk; another walk needs a new
    // OpenFromCFile.
    file_ = nullptr;
    return 0;
}
