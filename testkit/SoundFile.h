#pragma once
// Test helper: audio files read through libsndfile, the reference for what
// our own readers and writers must agree with.
#include <string>
#include <vector>

namespace vn::testkit {

struct SoundData {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved, full scale ±1
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + channel]; }
};

// False (with libsndfile's reason in *error) when it cannot read the file.
bool ReadSoundFile(const std::string& path, SoundData& out, std::string* error = nullptr);

}  // namespace vn::testkit
