#pragma once
#include <cstdint>

class UPlug;

// Glides an audio output to a new level and then lets its module sleep:
// after a ramp ends the constant is written for one more engine block, so the
// whole sample block holds it. Embedded in modules; audio thread after Bind.
struct ramped_output {
    enum Mode : int { JUMP = 0, LINEAR = 1, CUBIC = 2 };

    void Init(int mode, int default_length) noexcept;
    // The module's audio output, once it has its samples (at open).
    void Bind(UPlug* output);
    void Set(uint32_t time, float value);
    void SetTarget(uint32_t time, float value, int n);
    // Writes count samples from offset; clears may_sleep while it writes.
    void Process(int offset, int count, bool& may_sleep) noexcept;
    void ResetStaticCount() noexcept;

    float current = 0.0f;
    UPlug* plug = nullptr;
    int default_length = 0;
    int mode = JUMP;
    int static_count = 0;
    float* buffer = nullptr;
    uint8_t is_static = 1;
    float d1 = 0.0f;
    float d2 = 0.0f;
    float d3 = 0.0f;
    float next = 0.0f;
    int remaining = 0;
    float target = 0.0f;
};
