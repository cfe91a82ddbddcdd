#pragma once
// The flag word of every panel object (CVisualOb::SetFlag, TestFlag).
// Bits 0x80 and 0x8000, which some widget constructors also set, carry no
// behaviour.

#include <cstdint>

inline constexpr std::uint32_t VOF_PICKED = 0x1;  // selected
inline constexpr std::uint32_t VOF_SIZABLE_X =
    0x2;                                            // keeps a stored width above its measured one; a frame's inset is 3
inline constexpr std::uint32_t VOF_CENTER_X = 0x4;  // centred horizontally in its group cell
inline constexpr std::uint32_t VOF_OPEN = 0x8;      // opened and not yet closed
inline constexpr std::uint32_t VOF_FILL_X = 0x10;   // takes its cell's full width; its column gets the spare width
inline constexpr std::uint32_t VOF_SIZABLE_Y = 0x20;     // as VOF_SIZABLE_X for the height
inline constexpr std::uint32_t VOF_READ_ONLY = 0x40;     // a widget that accepts no edits
inline constexpr std::uint32_t VOF_OWNED = 0x100;        // deleted with its parent
inline constexpr std::uint32_t VOF_MOVABLE = 0x200;      // moves with the selection when it is dragged
inline constexpr std::uint32_t VOF_PICK_REDRAW = 0x400;  // repaints on the selection notifications
inline constexpr std::uint32_t VOF_FILL_Y = 0x800;       // takes its cell's full height; its row gets the spare height
inline constexpr std::uint32_t VOF_NO_HIT = 0x1000;      // never itself the answer of a hit test
inline constexpr std::uint32_t VOF_MENU_TO_PARENT = 0x2000;   // a right click builds the parent's menu
inline constexpr std::uint32_t VOF_TOOLTIP = 0x4000;          // shows a tool tip
inline constexpr std::uint32_t VOF_FOCUSABLE = 0x10000;       // can take the keyboard focus
inline constexpr std::uint32_t VOF_REDRAW_ON_SIZE = 0x40000;  // a window repaints itself whole when resized
inline constexpr std::uint32_t VOF_PARENT_TOOLTIP = 0x80000;  // its tool-tip text is its parent's
// The editor's root view carries it; a container's panel built inside a
// visual with this bit gets no scroll decorator.
inline constexpr std::uint32_t VOF_NO_SCROLL_DECORATOR = 0x100000;
inline constexpr std::uint32_t VOF_FIT_CHILD = 0x200000;  // takes its child's size when the child's rectangle changes
