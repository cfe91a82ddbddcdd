#pragma once
// A rectangle of a document object in one view (left, top, right, bottom),
// archived as four int32.
#include <cstdint>

struct DocRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const DocRect&) const = default;
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

struct DocPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const DocPoint&) const = default;
};
