/*
 * Gives a module a failure code instead of an exception when it reads an engine file. The object
 * must come from new, because Close deletes it, and the module may not use the pointer afterwards.
 */
#include "registry/ProtectedFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/mfc/CFile.h"

ProtectedFile::ProtectedFile(std::unique_ptr<CFile> file) : file_(std::move(file)) {}

ProtectedFile::~ProtectedFile() = default;

int32_t ProtectedFile::Close()
{
    delete this;
    return vnmp::MP_OK;
}

int32_t ProtectedFile::GetSize(int32_t* size)
{
    if (!size) return vnmp::MP_FAIL;
    try {
        // Without a file the size is 0 and the call still succeeds, unlike Read.
        const uint64_t length = file_ ? file_->GetLength() : 0;
        *size = static_cast<int32_t>(std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
        return vnmp::MP_OK;
    } catch (...) {
        *size = 0;
        return vnmp::MP_FAIL;
    }
}

int32_t ProtectedFile::Read(char* buffer, int32_t bytes)
{
    // A null buffer is accepted only for a read of 0 bytes, and even that needs a file.
    if (bytes < 0 || (bytes > 0 && !buffer) || !file_) return vnmp::MP_FAIL;
    if (bytes == 0) return vnmp::MP_OK;
    try {
        const unsigned read = file_->Read(buffer, static_cast<unsigned>(bytes));
        // A short read counts as failure: 10 bytes asked with 6 left gives MP_FAIL.
        return read == static_cast<unsigned>(bytes) ? vnmp::MP_OK : vnmp::MP_FAIL;
    } catch (...) {
        return vnmp::MP_FAIL;
    }
}
