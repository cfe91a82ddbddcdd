#pragma once
// A file the engine opened for a second-generation module, read through
// vnmp::IProtectedFile. The module owns it from the open on and ends it with
// Close. One thread at a time (the module's).
#include <memory>

#include "vn_sdk/MpInterfaces.h"

class CFile;

class ProtectedFile final : public vnmp::IProtectedFile {
public:
    explicit ProtectedFile(std::unique_ptr<CFile> file);
    ~ProtectedFile();
    ProtectedFile(const ProtectedFile&) = delete;
    ProtectedFile& operator=(const ProtectedFile&) = delete;

    // Deletes the file and this object.
    int32_t Close() override;
    // The length, limited to the int32 range.
    int32_t GetSize(int32_t* size) override;
    // Reads bytes from the current position: 0 when that many were read,
    // -1 when fewer were (the rest of the buffer is left as it was).
    int32_t Read(char* buffer, int32_t bytes) override;

private:
    std::unique_ptr<CFile> file_;
};
