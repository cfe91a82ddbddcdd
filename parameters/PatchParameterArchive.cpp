// The project archive form of a patch parameter's common part.

#include "parameters/PatchParameter_base.h"

#include "document/CUG.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

namespace {

// The largest value a parameter row may hold in an archive: anything larger
// is taken as damage rather than allocated.
constexpr int32_t kMaxStoredValueBytes = 64 * 1024 * 1024;

}  // namespace

void PatchParameter_base::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(GetHandle());
        ar.WriteObject(m_ownerPin ? m_ownerPin->GetCObject() : nullptr);
        ar << m_name;
        ar << static_cast<uint8_t>(m_ignoreProgramChange) << m_automationId;
        ar << m_sysex;
        ar << static_cast<uint8_t>(m_private);
        ar << static_cast<uint8_t>(m_legacyOrdered);
        ar << m_hostControlName;
        ar << m_legacyId;
        ar.WriteObject(m_module);
        ar << m_parameterId;
        ar << static_cast<uint8_t>(m_polyphonic) << static_cast<uint8_t>(m_polyphonicGate);
        const int32_t rows = GetRowCount();
        const int32_t patches = GetPatchCount();
        ar << rows << patches;
        for (int32_t v = 0; v < rows; ++v) {
            const PatchStorageBase* row = GetRow(v);
            for (int32_t p = 0; p < patches; ++p) {
                const int32_t size = row->GetSize(p);
                ar << size;
                if (size > 0) ar.Write(row->GetData(p), static_cast<unsigned>(size));
            }
        }
        return;
    }

    const int32_t version = GetProjectFileVersion();
    int32_t handle = -1;
    ar >> handle;
    SetHandle(handle);
    if (version < 111000) m_legacyId = handle;
    if (version > 95310) {
        m_ownerPin = dynamic_cast<IPlug*>(ar.ReadObject(nullptr));
    }
    if (version > 95390) m_name = ar.ReadCString();
    if (version > 95400) {
        uint8_t ignore = 1;
        ar >> ignore >> m_automationId;
        m_ignoreProgramChange = ignore != 0;
    }
    if (version > 110999) m_sysex = ar.ReadCString();
    if (version > 95600) {
        uint8_t isPrivate = 0;
        ar >> isPrivate;
        m_private = isPrivate != 0;
    }
    if (version < 111000) {
        m_parameterId = -1;
        return;
    }
    if (version > 111359) {
        uint8_t ordered = 0;
        ar >> ordered;
        m_legacyOrdered = ordered != 0;
    }
    m_hostControlName = ar.ReadCString();
    ar >> m_legacyId;
    m_module = dynamic_cast<CUG*>(ar.ReadObject(RUNTIME_CLASS(CUG)));
    ar >> m_parameterId;
    uint8_t poly = 0, gate = 0;
    ar >> poly >> gate;
    m_polyphonic = poly != 0;
    m_polyphonicGate = gate != 0;

    // Rows and patches the parameter can hold: 1 or 128 voices, 1 to 128
    // programs. Stored counts beyond that are damage, not something to size
    // an allocation from.
    int32_t rows = 0, patches = 0;
    ar >> rows >> patches;
    if (rows < 1 || rows > kVoiceRows || patches < 1 || patches > kPatchCount)
        AfxThrowArchiveException(CArchiveException::genericException);
    // The stored row count holds even where it disagrees with the polyphonic
    // flag, within the limit above.
    m_rows = MakePatchRows(rows, patches, IsVariableSize(), ValueFixedSize());
    const int32_t fixed = ValueFixedSize();
    std::vector<uint8_t> bytes;
    for (int32_t v = 0; v < rows; ++v) {
        for (int32_t p = 0; p < patches; ++p) {
            int32_t size = 0;
            ar >> size;
            if (size < 0 || size > kMaxStoredValueBytes || (!IsVariableSize() && size != fixed))
                AfxThrowArchiveException(CArchiveException::genericException);
            ar.EnsureAvailable(static_cast<uint64_t>(size));
            bytes.resize(static_cast<size_t>(size));
            ar.ReadExact(bytes.data(), bytes.size());
            m_rows[static_cast<size_t>(v)]->SetValue(bytes.data(), size, p);
        }
    }
    if (!m_polyphonic && !m_ignoreProgramChange && patches < kPatchCount) m_rows.front()->SetPatchCount(kPatchCount);
}
