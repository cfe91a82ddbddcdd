#pragma once
// Test helper: RIFF files built byte by byte, for fixtures that real files
// cannot give (damaged sizes, odd padding, deep nesting).
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vn::testkit {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(Bytes& b, uint32_t v)
{
    PutLe16(b, v & 0xFFFF);
    PutLe16(b, v >> 16);
}
inline void PutCode(Bytes& b, std::string_view code)
{
    for (size_t i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(i < code.size() ? code[i] : ' '));
}
inline uint32_t GetLe32(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A chunk: identifier, size, data, and a pad byte after data of odd size.
inline Bytes Chunk(std::string_view id, const Bytes& data, bool pad = true)
{
    Bytes b;
    PutCode(b, id);
    PutLe32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (pad && (data.size() & 1)) b.push_back(0);
    return b;
}

// A LIST (or, with id "RIFF", a RIFF form) of the given type around chunks.
inline Bytes List(std::string_view type, std::initializer_list<Bytes> chunks, std::string_view id = "LIST")
{
    Bytes body;
    PutCode(body, type);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    PutCode(b, id);
    PutLe32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
inline Bytes Riff(std::string_view form, std::initializer_list<Bytes> chunks)
{
    return List(form, chunks, "RIFF");
}

// Byte offsets where each chunk header inside the RIFF form starts, every
// level, in file order, and the end of the file: the places to cut a file.
inline std::vector<size_t> ChunkBoundaries(const Bytes& file)
{
    std::vector<size_t> at;
    struct Level {
        size_t next, end;
    };
    std::vector<Level> stack{{12, file.size()}};
    while (!stack.empty()) {
        Level& l = stack.back();
        if (l.next + 8 > l.end) {
            stack.pop_back();
            continue;
        }
        at.push_back(l.next);
        const size_t size = GetLe32(file, l.next + 4);
        const size_t data = l.next + 8;
        l.next = data + size + (size & 1);
        if (std::memcmp(file.data() + data - 8, "LIST", 4) == 0)
            stack.push_back({data + 4, std::min(data + size, file.size())});
    }
    return at;
}

// The position of the first chunk with that identifier (its header), or 0.
inline size_t FindChunk(const Bytes& file, std::string_view id)
{
    for (size_t p : ChunkBoundaries(file))
        if (std::memcmp(file.data() + p, id.data(), 4) == 0) return p;
    return 0;
}

}  // namespace vn::testkit
