#pragma once
// Where a rotary list switch puts its entries: a knob in the middle and the
// entry labels in one column on its right, or, when they do not fit, in two
// columns (the right one from the top down, the left one from the bottom
// up), each joined to the knob by a leader line. Angles are radians,
// clockwise on the screen, 0 pointing right. Pure geometry; any thread.
#include <vector>

struct RotaryPoint {
    int x = 0;
    int y = 0;
    bool operator==(const RotaryPoint&) const = default;
};

struct RotarySwitchLayout {
    static constexpr double kRadius = 35.0;

    int entries = 0;           // n
    int rows = 0;              // m: entries per column
    bool two_columns = false;  //
    double radius = kRadius;   // R
    double spacing = 0.0;      // s: distance between rows
    double half_height = 0.0;  // h: centre to the outermost row
    double start = 0.0;        // angle of the first position
    double step = 0.0;         // angle between positions

    // The knob mapping: the first position and the whole sweep, in turns.
    double KnobOffset() const;
    double KnobScale() const;
};

// The layout of n entries labelled in a font of height font_height.
RotarySwitchLayout LayoutRotarySwitch(float font_height, int entries);

struct RotaryEntryPlace {
    double x = 0.0;                 // where the leader line ends beside the label
    double y = 0.0;                 // the label's row
    double angle = 0.0;             // the knob position's angle
    std::vector<RotaryPoint> line;  // the leader line's points
    RotaryPoint label;              // the label's top-left corner
};

// Entry i's row, leader line (starting at knob_radius on the knob's ray)
// and label corner for a label of label_width x label_height.
RotaryEntryPlace PlaceRotaryEntry(const RotarySwitchLayout& layout, int i, double knob_radius, int label_width,
                                  int label_height);
