#pragma once

// One file carried inside a project (a module library, a sample, a SoundFont
// bank, a MIDI file): its stored name and its bytes. GUI thread only.

#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <span>
#include <vector>

class imbedded_file : public CObject {
    DECLARE_SERIAL(imbedded_file)

public:
    imbedded_file() = default;
    imbedded_file(const CString& name, std::vector<uint8_t> bytes) : m_name(name), m_data(std::move(bytes)) {}

    // Name (may hold a folder part), int32 size, then the bytes. A size below
    // 0 or beyond what the archive still holds is an archive error.
    void Serialize(CArchive& ar) override;

    const CString& GetName() const { return m_name; }
    int32_t GetSize() const { return static_cast<int32_t>(m_data.size()); }
    std::span<const uint8_t> GetData() const { return m_data; }

private:
    CString m_name;
    std::vector<uint8_t> m_data;
};
