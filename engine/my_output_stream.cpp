/*
 * Writes texts and blobs as an int32 length followed by their data.
 */
#include "engine/my_output_stream.h"

#include "engine/PinTypes.h"
#include "platform/text/CString.h"

void my_output_stream::WriteWString(std::u16string_view text)
{
    const auto count = static_cast<int32_t>(text.size());
    *this << count;
    // The prefix counts units but Write counts bytes: three units give a prefix of 3 and 6 bytes.
    if (count > 0) Write(text.data(), count * 2);
}

void my_output_stream::WriteBlob(const MpBlob& blob)
{
    const int32_t size = blob.GetSize() > 0 ? blob.GetSize() : 0;
    *this << size;
    if (size > 0) Write(blob.GetData(), size);
}

void my_output_stream::WriteCString(const CString& text)
{
    WriteWString(text.view());
}
