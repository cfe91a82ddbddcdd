#pragma once
// Files, folders and file times on operating-system paths (see ToOsPath for
// stored names). Nothing here throws: failures come back as false/nullopt
// with the system's error text in *error when given. Any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vn::win {

bool FileExists(const std::filesystem::path& file) noexcept;  // a regular file (or a link to one)
bool FolderExists(const std::filesystem::path& folder) noexcept;

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolders(const std::filesystem::path& folder, std::string* error = nullptr);

std::optional<std::uint64_t> FileSize(const std::filesystem::path& file, std::string* error = nullptr);

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr);

// Writes the bytes to a temporary file beside `file` and renames it into
// place, so that readers never see a half-written file.
bool WriteWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                    std::string* error = nullptr);

bool RemoveFile(const std::filesystem::path& file, std::string* error = nullptr);

std::optional<std::filesystem::file_time_type> LastWriteTime(const std::filesystem::path& file,
                                                             std::string* error = nullptr);
bool SetLastWriteTime(const std::filesystem::path& file, std::filesystem::file_time_type time,
                      std::string* error = nullptr);

// True when `copy` exists and was last written no earlier than `original`.
bool IsAtLeastAsNew(const std::filesystem::path& copy, const std::filesystem::path& original) noexcept;

}  // namespace vn::win
