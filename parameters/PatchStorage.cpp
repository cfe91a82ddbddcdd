/*
 * Stores one value per program for a single row, either in one block of equal slots or as a
 * separate byte vector per program, with a dirty flag beside each. SetValue reports whether the
 * bytes changed, which lets callers skip needless messages. Changing the program count resizes
 * flags and values together, and growth spreads program 0's value over the whole row.
 * MakePatchRows picks the storage kind and builds the rows.
 */
#include "parameters/PatchStorage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
// Counts are clamped before being cast to size_t, where -1 would turn into an enormous size.
int32_t NonNegative(int32_t n)
{
    return n < 0 ? 0 : n;
}
}  // namespace

// Programs that remain keep their flag, and added ones start clean.
void PatchStorageBase::SetPatchCount(int32_t n)
{
    m_dirty.resize(static_cast<size_t>(NonNegative(n)), false);
}

void PatchStorageBase::SetAll(const void* data, int32_t size)
{
    for (int32_t p = 0; p < GetPatchCount(); ++p) SetValue(data, size, p);
}

void PatchStorageBase::SetDirty(int32_t patch, bool dirty)
{
    if (patch >= 0 && static_cast<size_t>(patch) < m_dirty.size()) m_dirty[static_cast<size_t>(patch)] = dirty;
}

bool PatchStorageBase::IsDirty(int32_t patch) const
{
    return patch >= 0 && static_cast<size_t>(patch) < m_dirty.size() && m_dirty[static_cast<size_t>(patch)];
}

// The block is zeroed (rather than left as it comes) so that a row is never
// read uninitialised, whatever its owner does.
PatchStorageFixedSize::PatchStorageFixedSize(int32_t patchCount, int32_t valueSize)
    : m_size(NonNegative(valueSize)),
      m_count(NonNegative(patchCount)),
      m_block(static_cast<size_t>(m_count) * static_cast<size_t>(m_size), 0)
{
    PatchStorageBase::SetPatchCount(m_count);
}

// The size argument is ignored, so data must hold at least m_size bytes. The comparison is
// bytewise: for floats, 0.0 and -0.0 count as different.
bool PatchStorageFixedSize::SetValue(const void* data, int32_t /*size*/, int32_t patch)
{
    if (!InRange(patch) || m_size == 0 || data == nullptr) return false;
    uint8_t* slot = m_block.data() + static_cast<size_t>(patch) * static_cast<size_t>(m_size);
    if (std::memcmp(slot, data, static_cast<size_t>(m_size)) == 0) return false;
    std::memcpy(slot, data, static_cast<size_t>(m_size));
    return true;
}

int32_t PatchStorageFixedSize::GetSize(int32_t patch) const
{
    return InRange(patch) ? m_size : 0;
}

const uint8_t* PatchStorageFixedSize::GetData(int32_t patch) const
{
    if (!InRange(patch) || m_size == 0) return nullptr;
    return m_block.data() + static_cast<size_t>(patch) * static_cast<size_t>(m_size);
}

// Growing from 1 to 128 programs with 4-byte values takes the block from 4 to 512 bytes, with
// program 0's bytes in every slot. Values that other programs held before growth are overwritten
// too.
void PatchStorageFixedSize::SetPatchCount(int32_t n)
{
    n = NonNegative(n);
    PatchStorageBase::SetPatchCount(n);
    if (n == m_count) return;
    const size_t size = static_cast<size_t>(m_size);
    if (n < m_count) {
        m_block.resize(static_cast<size_t>(n) * size);
    } else {
        // Stays zero when there was no program to copy from.
        std::vector<uint8_t> first(size, 0);
        if (m_count > 0) std::copy_n(m_block.begin(), size, first.begin());
        m_block.resize(static_cast<size_t>(n) * size);
        for (int32_t p = 0; p < n; ++p)
            std::copy(first.begin(), first.end(), m_block.begin() + static_cast<ptrdiff_t>(p * size));
    }
    m_count = n;
}

PatchStorageVariableSize::PatchStorageVariableSize(int32_t patchCount)
    : m_values(static_cast<size_t>(NonNegative(patchCount)))
{
    PatchStorageBase::SetPatchCount(NonNegative(patchCount));
}

// Null data stores an empty value, whereas the fixed-size form refuses it. Storing empty over
// empty reports no change.
bool PatchStorageVariableSize::SetValue(const void* data, int32_t size, int32_t patch)
{
    if (!InRange(patch)) return false;
    size = (data == nullptr) ? 0 : NonNegative(size);
    auto& slot = m_values[static_cast<size_t>(patch)];
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool same = slot.size() == static_cast<size_t>(size) &&
                      (size == 0 || std::memcmp(slot.data(), bytes, static_cast<size_t>(size)) == 0);
    slot.assign(bytes, bytes + size);
    return !same;
}

int32_t PatchStorageVariableSize::GetSize(int32_t patch) const
{
    return InRange(patch) ? static_cast<int32_t>(m_values[static_cast<size_t>(patch)].size()) : 0;
}

// Null stands for an empty value as well as a patch out of range, so callers must check before
// copying.
const uint8_t* PatchStorageVariableSize::GetData(int32_t patch) const
{
    if (!InRange(patch) || m_values[static_cast<size_t>(patch)].empty()) return nullptr;
    return m_values[static_cast<size_t>(patch)].data();
}

void PatchStorageVariableSize::SetPatchCount(int32_t n)
{
    n = NonNegative(n);
    PatchStorageBase::SetPatchCount(n);
    const int32_t old = GetPatchCount();
    if (n == old) return;
    if (n < old) {
        m_values.resize(static_cast<size_t>(n));
    } else {
        // Copied out first, because assign replaces every element, including the one being spread.
        const std::vector<uint8_t> first = old > 0 ? m_values.front() : std::vector<uint8_t>{};
        m_values.assign(static_cast<size_t>(n), first);
    }
}

// A negative row count gives no rows. The value size matters only for fixed-size storage.
PatchRows MakePatchRows(int32_t rowCount, int32_t patchCount, bool variableSize, int32_t valueSize)
{
    PatchRows rows;
    rows.reserve(static_cast<size_t>(NonNegative(rowCount)));
    for (int32_t v = 0; v < rowCount; ++v) {
        if (variableSize)
            rows.push_back(std::make_unique<PatchStorageVariableSize>(patchCount));
        else
            rows.push_back(std::make_unique<PatchStorageFixedSize>(patchCount, valueSize));
    }
    return rows;
}
