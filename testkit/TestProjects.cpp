/*
 * Builds a project's path from its name and reads that file whole, turning a failed read into an
 * exception that carries the path and the reader's own message.
 */
#include "testkit/TestProjects.h"

#include <stdexcept>
#include <string>

#include "platform/win/Files.h"

namespace vn::testkit {

std::filesystem::path TestProjectFile(std::string_view name)
{
    return std::filesystem::path(VN_TEST_PROJECT_DIR) / (std::string(name) + ".vnproj");
}

std::vector<uint8_t> ReadTestProject(std::string_view name)
{
    const std::filesystem::path file = TestProjectFile(name);
    std::string error;
    auto bytes = vn::win::ReadWholeFile(file, &error);
    if (!bytes) throw std::runtime_error("test project " + file.string() + " is missing: " + error);
    // Moves the archive's bytes out instead of copying them.
    return std::move(*bytes);
}

}  // namespace vn::testkit
