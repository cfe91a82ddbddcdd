#pragma once
// The console line of one MIDI message as "MIDI Monitor" prints it: time
// since the engine started, channel, and the message in words. Any thread;
// no allocation.
#include <cstdint>

#include "modules/midi/FixedText.h"

// Room for the longest line: a wrapped system-exclusive line of 20 bytes.
using MonitorLine = FixedText<160>;

// Lines longer than this are wrapped once, the rest indented.
inline constexpr int kMonitorWrapColumn = 40;
inline constexpr int kMonitorWrapIndent = 28;
// System-exclusive bytes shown before "...".
inline constexpr int kMonitorSysexBytes = 20;

// The line (ending with a line feed) of `count` bytes received at sample
// `time`, with `rate` samples a second (the integer part of the rate).
void FormatMonitorLine(uint32_t time, uint32_t rate, int count, const uint8_t* bytes, MonitorLine& out) noexcept;
