#pragma once
// The test projects: descriptions under tests/data/projects, written by the
// build into project archives (test_projects/<name>.vnproj). Test and
// benchmark use.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vn::testkit {

// The archive the build wrote for tests/data/projects/<name>.json.
std::filesystem::path TestProjectFile(std::string_view name);
// Its bytes; throws std::runtime_error when the build has not written it.
std::vector<uint8_t> ReadTestProject(std::string_view name);

}  // namespace vn::testkit
