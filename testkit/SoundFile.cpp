/*
 * Decodes a whole file into memory in one read; when opening fails, out keeps its old contents.
 */
#include "testkit/SoundFile.h"

#include <sndfile.h>

namespace vn::testkit {

bool ReadSoundFile(const std::string& path, SoundData& out, std::string* error)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        // With no handle to ask, a null argument fetches the error of the failed open.
        if (error) *error = sf_strerror(nullptr);
        return false;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.samples.assign(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels), 0.0f);
    const sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
    // Drops the zeros left over when fewer frames arrive than the header announced.
    out.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
    sf_close(f);
    return true;
}

}  // namespace vn::testkit
