#pragma once
// Program bitmap 182: the 14 x 16 picture a film-strip face without an
// image shows at its top-left corner. Drawn here (a framed landscape) and
// registered as a bitmap resource when it is first missed. GUI thread only.

class CDC;

inline constexpr unsigned kImagePlaceholderBitmapId = 182;
inline constexpr int kImagePlaceholderWidth = 14;
inline constexpr int kImagePlaceholderHeight = 16;

// Registers (or registers again) the resource.
void RegisterImagePlaceholderBitmap();
// Copies the bitmap to (x, y) of the context.
void DrawImagePlaceholderBitmap(CDC& dc, int x, int y);
