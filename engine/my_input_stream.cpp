/*
 * Reads length-prefixed texts and blobs, checking each length against the bytes left before
 * allocating, so a corrupt length cannot ask for a huge buffer.
 */
#include "engine/my_input_stream.h"

#include <vector>

#include "engine/PinTypes.h"
#include "platform/text/CString.h"

bool my_input_stream::ReadWString(std::u16string& text)
{
    text.clear();
    int32_t count = 0;
    // Halving Remaining() instead of doubling count avoids overflow; with 7 bytes left, at most 3
    // units pass.
    if (!Read(&count, 4) || count < 0 || count > Remaining() / 2) {
        failed_ = true;
        return false;
    }
    text.resize(static_cast<size_t>(count));
    if (count > 0 && !Read(text.data(), count * 2)) {
        failed_ = true;
        text.clear();
        return false;
    }
    return true;
}

bool my_input_stream::ReadBlob(MpBlob& blob)
{
    blob.Assign(0, nullptr);
    int32_t size = 0;
    if (!Read(&size, 4) || size < 0 || size > Remaining()) {
        failed_ = true;
        return false;
    }
    if (size == 0) return true;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!Read(bytes.data(), size)) {
        failed_ = true;
        return false;
    }
    blob.Assign(size, bytes.data());
    return true;
}

bool my_input_stream::ReadString(CString& text)
{
    std::u16string units;
    const bool ok = ReadWString(units);
    // After a failed read units is empty, so text is replaced and not left stale.
    text = CString(std::move(units));
    return ok;
}
