#pragma once
// Writing a 32-bit float WAV file. The format chunk is the 18-byte form with
// its (empty) extension and a fact chunk follows, as readers such as sox
// expect of every format but plain PCM (libsndfile writes 16 bytes there).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

class WavWriter {
public:
    // Answers false with error set (the system's reason) when the file cannot
    // be made.
    bool Open(const std::string& path, int32_t channels, int32_t rate, std::string& error);
    // Interleaved frames; false with error set when the disk refuses them.
    bool Write(std::span<const float> samples, std::string& error);
    // Sets the sizes in the header and closes the file.
    bool Close(std::string& error);

private:
    struct Closer {
        void operator()(std::FILE* f) const noexcept { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    int32_t channels_ = 0;
    uint64_t frames_ = 0;
};
