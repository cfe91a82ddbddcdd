/*
 * Names, keeps and deletes takes by renaming files within one folder, so no audio is copied.
 * TakeNamesFor makes the pair of names that KeepTake or DiscardTake later acts on, once the
 * recording file is closed.
 */
#include "modules/files/RecordingTakes.h"

#include <system_error>

namespace fs = std::filesystem;

TakeNames TakeNamesFor(const fs::path& final_path)
{
    fs::path recording = final_path;
    // "take.wav" is recorded as "take.recording.wav".
    recording.replace_filename(final_path.stem().string() + ".recording" + final_path.extension().string());
    return {final_path, recording};
}

fs::path NextFreeTakeName(const fs::path& final_path)
{
    std::error_code ec;
    for (unsigned n = 1;; ++n) {
        fs::path candidate = final_path;
        candidate.replace_filename(final_path.stem().string() + "-" + std::to_string(n) +
                                   final_path.extension().string());
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

bool KeepTake(const TakeNames& names, std::string* error)
{
    std::error_code ec;
    // The older take has to move away first, because rename replaces a file that already has the
    // target name.
    if (fs::exists(names.final_path, ec)) {
        fs::rename(names.final_path, NextFreeTakeName(names.final_path), ec);
        if (ec) {
            if (error) *error = ec.message();
            return false;
        }
    }
    fs::rename(names.recording_path, names.final_path, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }
    return true;
}

void DiscardTake(const TakeNames& names) noexcept
{
    std::error_code ec;
    // Removing a missing file is no error, and the error code keeps other failures from throwing
    // out of this noexcept function.
    fs::remove(names.recording_path, ec);
}
