/*
 * Stores and loads a named block of bytes as name, byte count and bytes, an order both branches
 * must share.
 */
#include "registry/imbedded_file.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(imbedded_file, CObject, 1)

void imbedded_file::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        ar << static_cast<int32_t>(m_data.size());
        if (!m_data.empty()) ar.Write(m_data.data(), static_cast<unsigned>(m_data.size()));
        return;
    }
    ar >> m_name;
    int32_t size = 0;
    ar >> size;
    // A negative count would become a huge number in the unsigned casts below.
    if (size < 0) AfxThrowArchiveException(CArchiveException::genericException);
    ar.EnsureAvailable(static_cast<uint64_t>(size));  // before the block is sized
    m_data.assign(static_cast<std::size_t>(size), 0);
    ar.ReadExact(m_data.data(), m_data.size());
}
