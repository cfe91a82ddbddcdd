#pragma once
// CRiffFile: one walk over the chunks of a RIFF file (a file on disk or one
// held in memory) that fills what the caller asked for beforehand. Every
// size is checked against the chunk that holds it and against the file's
// length: nothing is read or reported past the end of either, and a file
// whose chunks run past their end is marked damaged. Any thread; one thread
// per object.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/CString.h"

class CFile;

// A four-character code as the little-endian value of its four bytes
// ("RIFF" is 0x46464952).
constexpr uint32_t RiffCode(std::string_view text) noexcept
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto c = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
        code |= static_cast<uint32_t>(c) << (8 * i);
    }
    return code;
}

class CRiffFile {
public:
    // The RIFF form and 29 levels of LIST; deeper lists are skipped.
    static constexpr int kMaxDepth = 30;

    // One expected chunk: its LIST (or form) type, its identifier and where
    // its findings go. Outputs that are null are not filled; outputs of a
    // chunk that does not appear are left as they are.
    struct riff_match {
        riff_match(const CString& description, std::string_view parent_type, std::string_view chunk_id,
                   std::vector<uint8_t>* data_out, int64_t* count_out, int element_size, int64_t* offset_out)
            : description(description),
              parent_type(RiffCode(parent_type)),
              chunk_id(RiffCode(chunk_id)),
              data_out(data_out),
              count_out(count_out),
              element_size(element_size),
              offset_out(offset_out)
        {}
        CString description;  // for readers of the code only
        uint32_t parent_type;
        uint32_t chunk_id;
        std::vector<uint8_t>* data_out;  // the chunk's bytes
        int64_t* count_out;              // chunk size / element size
        int element_size;                // bytes
        int64_t* offset_out;             // position of the chunk's data in the file
    };

    // What the walk found wrong; the first problem is kept.
    enum class Problem {
        NONE,
        NOT_RIFF,        // the file does not start with a "RIFF" chunk
        CHUNK_PAST_END,  // a chunk's size runs past its parent or the file
        TOO_DEEP,        // LISTs nested deeper than kMaxDepth were skipped
        READ_FAILED,     // the file gave fewer bytes than it holds
    };

    CRiffFile() = default;
    CRiffFile(const CRiffFile&) = delete;
    CRiffFile& operator=(const CRiffFile&) = delete;

    void AddChunk(const riff_match& match) { table_.push_back(match); }

    // 0 when the file starts with a RIFF chunk, whose form type ("sfbk",
    // "WAVE") is then written out; 1 otherwise (form type 0). The file is
    // not owned and must stay open until ReadChunks has run.
    int OpenFromCFile(CFile& file, uint32_t& form_type);
    int ReadHeader(uint32_t& form_type);
    // Walks every chunk and fills the outputs of the table entry that
    // matches (the one added last wins). Always 0: what went wrong is in
    // GetProblem, and what was read before it stays in the outputs.
    int ReadChunks();

    Problem GetProblem() const noexcept { return problem_; }
    bool IsDamaged() const noexcept { return problem_ == Problem::CHUNK_PAST_END || problem_ == Problem::READ_FAILED; }

private:
    struct Chunk {
        uint32_t id = 0;
        uint32_t type = 0;        // the form or LIST type
        uint64_t data_start = 0;  // file position of the data
        uint64_t data_end = 0;    // within the file
    };

    void Note(Problem p) noexcept
    {
        if (problem_ == Problem::NONE) problem_ = p;
    }
    enum class Step { CHUNK, END, STOP };
    // The chunk header at position, inside parent_end: a chunk, the end of
    // the parent, or a damaged file (the walk stops).
    Step ReadChunkHeader(uint64_t position, uint64_t parent_end, Chunk& out);
    const riff_match* FindMatch(uint32_t parent_type, uint32_t id) const noexcept;
    bool Fill(const riff_match& match, const Chunk& chunk);

    CFile* file_ = nullptr;  // not owned
    uint64_t length_ = 0;
    std::vector<riff_match> table_;
    Chunk form_;
    Problem problem_ = Problem::NONE;
};
