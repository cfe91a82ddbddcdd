#pragma once
// One row of a patch parameter's values: a raw byte value per patch (program)
// and a changed bit per patch. Used by one thread only: GUI-side rows on the
// GUI thread, audio-side rows on the audio thread.

#include <cstdint>
#include <memory>
#include <vector>

class PatchStorageBase {
public:
    virtual ~PatchStorageBase() = default;

    // Stores a copy of size bytes for patch; true when the stored bytes
    // changed. A patch outside the row changes nothing and answers false.
    virtual bool SetValue(const void* data, int32_t size, int32_t patch) = 0;
    // Byte size of the value of patch; 0 outside the row.
    virtual int32_t GetSize(int32_t patch) const = 0;
    // The stored bytes (owned by the row, valid until the next SetValue or
    // resize); null outside the row or for an empty value.
    virtual const uint8_t* GetData(int32_t patch) const = 0;
    virtual int32_t GetPatchCount() const = 0;
    // Resizes to n patches. Growing gives every patch the value of patch 0;
    // shrinking keeps the first n.
    virtual void SetPatchCount(int32_t n);
    // Gives every patch of the row the same value.
    void SetAll(const void* data, int32_t size);

    void SetDirty(int32_t patch, bool dirty);
    bool IsDirty(int32_t patch) const;

protected:
    bool InRange(int32_t patch) const { return patch >= 0 && patch < GetPatchCount(); }

private:
    std::vector<bool> m_dirty;
};

// Fixed-size values (bool 1 byte; int, enumeration and float 4 bytes) in one
// contiguous block.
class PatchStorageFixedSize final : public PatchStorageBase {
public:
    PatchStorageFixedSize(int32_t patchCount, int32_t valueSize);

    bool SetValue(const void* data, int32_t size, int32_t patch) override;
    int32_t GetSize(int32_t patch) const override;
    const uint8_t* GetData(int32_t patch) const override;
    int32_t GetPatchCount() const override { return m_count; }
    void SetPatchCount(int32_t n) override;

private:
    int32_t m_size;
    int32_t m_count;
    std::vector<uint8_t> m_block;  // m_count * m_size bytes
};

// Variable-size values (text as UTF-16 units, blobs): one owned block per patch.
class PatchStorageVariableSize final : public PatchStorageBase {
public:
    explicit PatchStorageVariableSize(int32_t patchCount);

    bool SetValue(const void* data, int32_t size, int32_t patch) override;
    int32_t GetSize(int32_t patch) const override;
    const uint8_t* GetData(int32_t patch) const override;
    int32_t GetPatchCount() const override { return static_cast<int32_t>(m_values.size()); }
    void SetPatchCount(int32_t n) override;

private:
    std::vector<std::vector<uint8_t>> m_values;
};

// A parameter's rows (one per voice, or one): each holds patchCount values,
// variable-size, or fixed-size of valueSize bytes, zeroed.
using PatchRows = std::vector<std::unique_ptr<PatchStorageBase>>;
PatchRows MakePatchRows(int32_t rowCount, int32_t patchCount, bool variableSize, int32_t valueSize);
