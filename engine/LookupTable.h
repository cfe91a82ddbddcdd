#pragma once
#include <cstdint>
#include <vector>

// Base of the lookup tables that modules share by name. A table is filled
// while the engine is built (GUI thread) and only read on the audio thread.
class LookupTable {
public:
    virtual ~LookupTable() = default;

    int GetCount() const noexcept { return count_; }

    int32_t reserved = 0;
    bool initialised = false;  // filled; cleared when the registry needs a refill

protected:
    int count_ = 0;
};

// A table of floats.
class ULookup : public LookupTable {
public:
    // Discards the values and makes n new ones (0.0); n < 0 counts as 0.
    void SetSize(int n);
    // Stores x, or 0 when |x| < 1e-20 (tables hold no denormal values).
    // Indices outside the table are ignored.
    void SetValue(int index, float x) noexcept;
    // 0 outside the table.
    float GetValue(int index) const noexcept;

    // Linear interpolation at position x * 512 (tables read this way have 513
    // or more entries for x in [0, 1]). Negative x and NaN read the first
    // entry; positions at or past the last entry read the last one.
    float GetValueInterpolated(float x) const noexcept;

    const float* Data() const noexcept { return values_.data(); }
    float* Data() noexcept { return values_.data(); }

private:
    std::vector<float> values_;
};

// A table of ints.
class ULookup_Integer : public LookupTable {
public:
    void SetSize(int n);
    void SetValue(int index, int32_t value) noexcept;
    int32_t GetValue(int index) const noexcept;  // 0 outside the table

    const int32_t* Data() const noexcept { return values_.data(); }
    int32_t* Data() noexcept { return values_.data(); }

private:
    std::vector<int32_t> values_;
};

// A single-cycle band-limited wave table of the oscillators.
class Uwavetable : public ULookup {
public:
    uint32_t switchDownIncrement = 0;
    uint32_t maxIncrement = 0;
    uint32_t minIncrement = 0;
    int32_t unused = -1;
};
