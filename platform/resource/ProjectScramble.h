#pragma once
// The scrambling of the embedded project. One forward pass: each visited
// byte is combined with the key; the distance to the next visited byte is
// one of two steps, picked from the scrambled value of the visited byte.
// The constants are part of the stored format: the engine and the packing
// tool both use this header, and changing them makes every packed library
// unreadable.

#include <cstddef>
#include <cstdint>

namespace project_scramble {

constexpr uint8_t kKey = 0xA7;
constexpr std::size_t kShortStep = 1;
constexpr std::size_t kLongStep = 2;

// Distance from a visited byte to the next one, from its scrambled value.
constexpr std::size_t StepAfter(uint8_t scrambled) noexcept
{
    return (scrambled & 0x10u) != 0 ? kLongStep : kShortStep;
}

}  // namespace project_scramble

// Turns stored bytes back into the project archive, in place.
void UnscrambleProject(uint8_t* bytes, std::size_t size) noexcept;
// The inverse: turns a project archive into the stored bytes, in place.
void ScrambleProject(uint8_t* bytes, std::size_t size) noexcept;
