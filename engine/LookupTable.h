#pragma once
#include <cstddef>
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

// The values of a table of one type, indexed from 0.
template <class T>
class LookupValues : public LookupTable {
public:
    // Discards the values and makes n new ones (0); n < 0 counts as 0.
    void SetSize(int n)
    {
        if (n < 0) n = 0;
        values_.assign(static_cast<size_t>(n), T{});
        count_ = n;
    }
    // 0 outside the table.
    T GetValue(int index) const noexcept { return Contains(index) ? values_[static_cast<size_t>(index)] : T{}; }

    const T* Data() const noexcept { return values_.data(); }
    T* Data() noexcept { return values_.data(); }

protected:
    // Indices outside the table are ignored.
    void Store(int index, T value) noexcept
    {
        if (Contains(index)) values_[static_cast<size_t>(index)] = value;
    }

private:
    bool Contains(int index) const noexcept { return index >= 0 && index < count_; }

    std::vector<T> values_;
};

// A table of floats.
class ULookup : public LookupValues<float> {
public:
    // Stores x, or 0 when |x| < 1e-20 (tables hold no denormal values).
    // Indices outside the table are ignored.
    void SetValue(int index, float x) noexcept;

    // Linear interpolation at position x * 512 (tables read this way have 513
    // or more entries for x in [0, 1]). Negative x and NaN read the first
    // entry; positions at or past the last entry read the last one.
    float GetValueInterpolated(float x) const noexcept;
};

// A table of ints.
class ULookup_Integer : public LookupValues<int32_t> {
public:
    // Indices outside the table are ignored.
    void SetValue(int index, int32_t value) noexcept { Store(index, value); }
};

// A single-cycle band-limited wave table of the oscillators.
class Uwavetable : public ULookup {
public:
    uint32_t switchDownIncrement = 0;
    uint32_t maxIncrement = 0;
    uint32_t minIncrement = 0;
    int32_t unused = -1;
};
