#pragma once
// The one off-screen tile that every window of the process paints its
// dirty area through: a 128 x 128 device-independent bitmap of 32-bit
// words 0x00RRGGBB stored bottom-up (tile pixel (x, y) is word
// (127 - y) * 128 + x), with a halftone palette for displays of few
// colours. It lives while any window-backed panel object that has painted
// does: the first one to paint makes it, the last one of them to go
// deletes it. GUI thread only.

#include <cstdint>

#include "platform/gdi/GdiRecords.h"

inline constexpr int kTileSize = 128;

struct SharedTile {
    vn::gdi::HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;  // kTileSize * kTileSize words, bottom row first
    vn::gdi::HPALETTE palette = nullptr;
    int instances = 0;  // live window-backed panel objects that painted
};

// The tile; its fields are null while no window-backed object lives.
const SharedTile& GetSharedTile() noexcept;

// The instance count; the first makes the tile, the last deletes it.
void AcquireSharedTile() noexcept;
void ReleaseSharedTile() noexcept;
