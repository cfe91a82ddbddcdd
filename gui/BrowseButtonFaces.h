#pragma once
// The program's bitmaps of the browse button: 171 its up (and focused)
// face, 172 its pressed face, each 21 x 21 pixels in 16 colours, drawn
// here. GUI thread only.

inline constexpr unsigned kBrowseButtonUpBitmap = 171;
inline constexpr unsigned kBrowseButtonDownBitmap = 172;
inline constexpr int kBrowseButtonFaceSize = 21;

// Registers both bitmaps (once).
void RegisterBrowseButtonFaces();
