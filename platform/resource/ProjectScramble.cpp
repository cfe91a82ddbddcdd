/*
 * Applies and removes the project scrambling in place, with two loops that must visit the same
 * positions.
 */
#include "platform/resource/ProjectScramble.h"

using project_scramble::kKey;
using project_scramble::StepAfter;

void UnscrambleProject(uint8_t* bytes, std::size_t size) noexcept
{
    if (bytes == nullptr) return;
    for (std::size_t i = 0; i < size;) {
        // Saved before the overwrite because the step depends on the scrambled value: stored 0x10
        // becomes 0xB7 and the next byte is skipped.
        const uint8_t stored = bytes[i];
        bytes[i] = static_cast<uint8_t>(stored ^ kKey);
        i += StepAfter(stored);
    }
}

void ScrambleProject(uint8_t* bytes, std::size_t size) noexcept
{
    if (bytes == nullptr) return;
    for (std::size_t i = 0; i < size;) {
        const uint8_t stored = static_cast<uint8_t>(bytes[i] ^ kKey);
        bytes[i] = stored;
        i += StepAfter(stored);
    }
}
