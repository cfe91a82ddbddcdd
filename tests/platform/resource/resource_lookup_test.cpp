// The project section end to end: vnpack writes it into a copy of a
// library; the lookup inside that copy finds and unscrambles it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"
#include "testkit/ToolProcess.h"

namespace {

using tooltest::ScratchDir;

// The -1 start value stays when the library cannot be opened or has no lookup function, so a
// failed load is never taken for one of the three real answers.
struct Lookup {
    int status = -1;  // 0 found, 1 missing, 2 unreadable
    std::vector<uint8_t> bytes;
    std::string path;
};

// Loads the library and lets it look for the project in its own file.
// With openFrom set, the library is opened by a name relative to that
// folder, and the lookup runs after the process has left the folder.
Lookup LookUpInside(const std::string& library, const std::string& openFrom = {})
{
    Lookup r;
    const auto here = std::filesystem::current_path();
    // A library name with a slash in it is resolved by dlopen against the current folder. That
    // folder belongs to the whole process, so it is changed just for the dlopen call and put back
    // before the lookup runs.
    if (!openFrom.empty()) std::filesystem::current_path(openFrom);
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::filesystem::current_path(here);
    EXPECT_NE(handle, nullptr) << dlerror();
    // The EXPECT above records the failure but does not leave the function, and dlsym on a null
    // handle would search elsewhere, so the return is needed.
    if (handle == nullptr) return r;
    using Find = int (*)(unsigned char*, size_t, size_t*, char*, size_t);
    auto find = reinterpret_cast<Find>(dlsym(handle, "vn_test_find_project"));
    EXPECT_NE(find, nullptr);
    if (find != nullptr) {
        size_t size = 0;
        char path[4096] = {};
        // The first call passes no buffer and asks for the size and the path; the second one, made
        // once the status is 0, fetches the bytes into a vector of exactly that size.
        r.status = find(nullptr, 0, &size, path, sizeof path);
        if (r.status == 0) {
            r.bytes.resize(size);
            find(r.bytes.data(), r.bytes.size(), &size, path, sizeof path);
        }
        // The path is taken for every status, because the test for a missing section checks it
        // too.
        r.path = path;
    }
    // Closing comes last, since find points into the library's code.
    dlclose(handle);
    return r;
}

// The same n and seed give the same bytes on each call. RepackingReplacesTheSection relies on this
// and rebuilds its expected bytes instead of keeping them.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> b(n);
    for (uint8_t& x : b) x = static_cast<uint8_t>(random());
    return b;
}

// GoogleTest builds a new fixture object for each test, so each test has its own dir and file
// names may repeat between tests.
class ResourceLookup : public ::testing::Test {
protected:
    tooltest::ProcessResult Pack(const std::string& project, const std::string& templ, const std::string& out)
    {
        return tooltest::Run(tooltest::Vnpack(), {project, templ, out});
    }
    std::string Template() const { return tooltest::TestPlugin("vn_test_resource"); }
    ScratchDir dir;
};

TEST_F(ResourceLookup, PackedBytesAreFoundInsideTheCopy)
{
    // Size 0 checks that an empty project still counts as found and is not reported as missing.
    for (size_t size : {size_t{0}, size_t{1}, size_t{5000}}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> project = RandomBytes(size, static_cast<unsigned>(size) + 3);
        const std::string projectFile = dir / "project.vn";
        tooltest::WriteBytes(projectFile, project);
        // Each size gets its own output file, so a round cannot pass by reading the copy of the
        // round before.
        const std::string copy = dir / ("packed" + std::to_string(size) + ".so");
        const tooltest::ProcessResult r = Pack(projectFile, Template(), copy);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Lookup found = LookUpInside(copy);
        EXPECT_EQ(found.status, 0);
        EXPECT_EQ(found.bytes, project);
        // The reported path is compared as it stands with the canonical one, so the lookup has to
        // give an absolute path with links resolved.
        EXPECT_EQ(std::filesystem::path(found.path), std::filesystem::canonical(copy));

        // Stored scrambled: the file holds the scrambled bytes, not the project.
        const ProjectResource raw = ReadProjectResource(copy);
        ASSERT_EQ(raw.status, ProjectResourceStatus::Found) << raw.error;
        std::vector<uint8_t> expected = project;
        // ScrambleProject works in place, so it runs on a copy and project stays as the reference.
        ScrambleProject(expected.data(), expected.size());
        EXPECT_EQ(raw.bytes, expected);
    }
}

TEST_F(ResourceLookup, FoundAfterOpeningByARelativeName)
{
    const std::vector<uint8_t> project = RandomBytes(64, 9);
    tooltest::WriteBytes(dir / "project.vn", project);
    ASSERT_EQ(Pack(dir / "project.vn", Template(), dir / "relative.so").exitCode, 0);
    // The name "./relative.so" is valid just while the process is in the scratch folder. By the
    // time of the lookup it no longer leads to the file, so the library must find itself in
    // another way.
    const Lookup found = LookUpInside("./relative.so", dir.path().string());
    EXPECT_EQ(found.status, 0) << found.path;
    EXPECT_EQ(found.bytes, project);
}

TEST_F(ResourceLookup, RepackingReplacesTheSection)
{
    const std::string first = dir / "first.vn", second = dir / "second.vn";
    tooltest::WriteBytes(first, RandomBytes(300, 1));
    tooltest::WriteBytes(second, RandomBytes(77, 2));
    ASSERT_EQ(Pack(first, Template(), dir / "a.so").exitCode, 0);
    // The template of this second run is the output of the first, so it already carries a section.
    // The new file must hold the 77 new bytes alone, and a.so must keep its 300, which shows that
    // the input is not changed.
    const tooltest::ProcessResult r = Pack(second, dir / "a.so", dir / "b.so");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(LookUpInside(dir / "b.so").bytes, RandomBytes(77, 2));
    EXPECT_EQ(LookUpInside(dir / "a.so").bytes, RandomBytes(300, 1));
}

TEST_F(ResourceLookup, LibraryWithoutTheSectionReportsItMissing)
{
    // The template has the lookup function but no project section, which gives status 1 together
    // with a valid path.
    const Lookup r = LookUpInside(Template());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::filesystem::path(r.path), std::filesystem::canonical(Template()));
    const ProjectResource direct = ReadProjectResource(Template());
    EXPECT_EQ(direct.status, ProjectResourceStatus::Missing);
    EXPECT_NE(direct.error.find("has no section .VN1.165"), std::string::npos) << direct.error;
    EXPECT_TRUE(direct.bytes.empty());
}

TEST_F(ResourceLookup, UnreadableFilesAreReported)
{
    tooltest::WriteBytes(dir / "text.so", {'n', 'o', 't', ' ', 'e', 'l', 'f'});
    const struct {
        std::string path;
        const char* text;
    } cases[] = {{dir / "none.so", "cannot open"}, {dir / "text.so", "not an ELF file"}};
    // The error is searched for a fragment, so the rest of the message may change freely.
    for (const auto& c : cases) {
        const ProjectResource r = ReadProjectResource(c.path);
        EXPECT_EQ(r.status, ProjectResourceStatus::Unreadable);
        EXPECT_NE(r.error.find(c.text), std::string::npos) << r.error;
    }
    // The test executable itself has no section either.
    const ProjectResource own = FindProjectResource();
    EXPECT_EQ(own.status, ProjectResourceStatus::Missing) << own.error;
    EXPECT_FALSE(own.libraryPath.empty());
}

TEST_F(ResourceLookup, VnpackFailuresLeaveNoOutput)
{
    // Exit code 2 stands for a wrong number of arguments, 1 for a run that started with the right
    // number and failed on a file.
    tooltest::WriteBytes(dir / "project.vn", {1, 2, 3});
    tooltest::WriteBytes(dir / "text.so", {'n', 'o', 't', ' ', 'e', 'l', 'f'});
    const std::string out = dir / "out.so";
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* text;
    } cases[] = {
        {{}, 2, "usage: vnpack"},
        {{dir / "project.vn", Template()}, 2, "usage: vnpack"},
        {{dir / "none.vn", Template(), out}, 1, "cannot open"},
        {{dir / "project.vn", dir / "text.so", out}, 1, "not an ELF file"},
        {{dir / "project.vn", dir / "none.so", out}, 1, "cannot open"},
        {{dir / "project.vn", Template(), dir / "no/folder/out.so"}, 1, "cannot create a temporary file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const tooltest::ProcessResult r = tooltest::Run(tooltest::Vnpack(), c.args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        // The two usage cases and the one with the missing folder do not name this file; for them
        // the count below shows that nothing was left in the folder.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Nothing but the inputs is left in the folder.
    size_t files = 0;
    // The two files are project.vn and text.so. A temporary file left behind by a failed run would
    // raise the count to 3.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(tooltest::Run(tooltest::Vnpack(), {"--help"}).exitCode, 0);
}

}  // namespace
