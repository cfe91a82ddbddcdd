#pragma once
// The last time information a hosted plug-in got on the audio thread, for
// its calls from other threads: one writer (the audio thread), any number
// of readers, no lock. A reader that keeps meeting a write in progress
// gives up rather than wait.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/vst2/VstTimeInfo.h"

class VstTimeSnapshot {
public:
    // Audio thread.
    void Publish(const VstTimeInfo& info) noexcept
    {
        Words words{};
        std::memcpy(words.data(), &info, sizeof info);
        const uint32_t s = sequence_.load(std::memory_order_relaxed);
        sequence_.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_relaxed);
        sequence_.store(s + 2, std::memory_order_release);
    }

    // Any thread: false when nothing was published yet or every try met a write.
    bool Read(VstTimeInfo& out) const noexcept
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const uint32_t before = sequence_.load(std::memory_order_acquire);
            if (before == 0) return false;
            if (before & 1) continue;
            Words words{};
            for (size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) != before) continue;
            std::memcpy(&out, words.data(), sizeof out);
            return true;
        }
        return false;
    }

private:
    static constexpr size_t kWords = (sizeof(VstTimeInfo) + 7) / 8;
    static constexpr int kAttempts = 8;
    using Words = std::array<uint64_t, kWords>;

    std::atomic<uint32_t> sequence_{0};
    std::array<std::atomic<uint64_t>, kWords> words_{};
};
