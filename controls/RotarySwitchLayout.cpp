/*
 * Computes the geometry in two stages: LayoutRotarySwitch settles columns, radius, row spacing and
 * knob angles for the whole switch, and PlaceRotaryEntry places one entry from that result.
 * Coordinates are relative to the knob's centre, with y growing downwards. KnobOffset and
 * KnobScale give the same angles as fractions of a turn.
 */
#include "controls/RotarySwitchLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// How far the ray may pass a label's row before the line bends onto it.
constexpr double kBendMargin = 0.8;
constexpr int kLabelGap = 4;

RotaryPoint Truncated(double x, double y)
{
    return {static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace

double RotarySwitchLayout::KnobOffset() const
{
    return start / kTurn;
}

double RotarySwitchLayout::KnobScale() const
{
    return step * (entries - 1) / kTurn;
}

RotarySwitchLayout LayoutRotarySwitch(float font_height, int entries)
{
    RotarySwitchLayout l;
    const double fh = font_height;
    l.entries = entries;
    l.rows = entries;
    l.half_height = fh * (l.rows - 1) / 2.0;
    // With a font height of 10, 8 entries reach 35 and stay in one column; 9 reach 40 and split
    // into columns of 9 / 2 = 4 rows.
    if (l.half_height > RotarySwitchLayout::kRadius) {
        l.two_columns = true;
        l.rows = entries / 2;
        l.half_height = fh * (l.rows - 1) / 2.0;
        if (l.half_height > RotarySwitchLayout::kRadius - fh) l.radius = fh / 2.0 + l.half_height;
    }
    l.spacing = fh;
    if (l.rows > 0) {
        const double band = 2.0 * l.radius / l.rows;
        if (fh < band) {
            l.spacing = band;
            l.half_height = (l.rows - 1) * band / 2.0;
        }
    }
    if (!l.two_columns) {
        // The outermost knob positions point at the outermost rows; a single entry keeps angle 0.
        const double a = std::asin(std::clamp(l.half_height / l.radius, -1.0, 1.0));
        if (l.rows > 1) {
            l.start = -a;
            l.step = 2.0 * a / (l.rows - 1);
        }
    } else {
        // An odd count needs one more angle for the entry between the columns: 9 entries take
        // steps of 180 / 5 = 36 degrees from -54, so entry 4 points straight down at 90.
        const int k = 2 * l.rows != entries ? l.rows + 1 : l.rows;
        l.step = k > 0 ? std::numbers::pi / k : 0.0;
        l.start = -l.step * (l.rows - 1) / 2.0;
    }
    return l;
}

RotaryEntryPlace PlaceRotaryEntry(const RotarySwitchLayout& l, int i, double knob_radius, int label_width,
                                  int label_height)
{
    RotaryEntryPlace p;
    const double R = l.radius;
    const int n = l.entries;
    const int m = l.rows;
    const double centre = (m - 1) / 2.0;
    if (i < m)
        p.y = (i - centre) * l.spacing;
    else if (i > n - m - 1.5)
        p.y = ((n - i - 1) - centre) * l.spacing;
    else
        p.y = R;
    p.x = R <= p.y ? 0.0 : std::sqrt(R * R - p.y * p.y);
    if (l.two_columns && i > (n - 1) / 2.0) p.x = -p.x;

    const double theta = l.step * i + l.start;
    p.angle = theta;
    const double inner_y = knob_radius * std::sin(theta);
    const double outer_y = R * std::sin(theta);
    p.line.push_back(Truncated(knob_radius * std::cos(theta), inner_y));
    // The ray crosses the label's row before it reaches the radius, so the line is cut at that row
    // and runs level from there to the label.
    const bool bends = (outer_y < p.y - kBendMargin && inner_y > p.y) || (outer_y > p.y + kBendMargin && p.y > inner_y);
    if (bends) {
        p.line.push_back(Truncated(R * std::cos(theta) * p.y / outer_y, p.y));
        if (p.x != 0.0 && p.y != 0.0) p.line.push_back(Truncated(p.x, p.y));
    } else {
        p.line.push_back(Truncated(R * std::cos(theta), outer_y));
    }

    double y = p.y;
    double left = 0.0;
    if (p.x <= -1.0 || p.x >= 1.0) {
        left = p.x > 0.0 ? p.x + kLabelGap : p.x - (label_width + kLabelGap);
    } else {
        y = y > 0.0 ? y + kLabelGap : y - label_height / 2;
        left = p.x - label_width / 2;
    }
    const double top = y - label_height / 2;
    p.label = Truncated(left, top);
    return p;
}
