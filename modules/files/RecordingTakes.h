#pragma once
// Where a recording is written while it runs, and how a finished one is
// kept: every engine run records into "<name>.recording<ext>" beside the
// file it names; a take worth keeping then takes the name itself, and the
// take that had it moves to the first free "<name>-<n><ext>". So the named
// file is always the latest take, earlier ones stay, and a take that is not
// kept (a host's short restart) leaves nothing and disturbs nothing.
#include <filesystem>
#include <string>

struct TakeNames {
    std::filesystem::path final_path;      // the name the module gives
    std::filesystem::path recording_path;  // written while recording
};

TakeNames TakeNamesFor(const std::filesystem::path& final_path);
// The first "<stem>-<n><ext>" beside the file that does not exist (n from 1).
std::filesystem::path NextFreeTakeName(const std::filesystem::path& final_path);

// Moves the recording into place; false with the reason when a rename fails
// (then nothing that existed is lost: the recording keeps its own name).
bool KeepTake(const TakeNames& names, std::string* error);
void DiscardTake(const TakeNames& names) noexcept;
