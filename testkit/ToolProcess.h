#pragma once
// Test helpers: running a built tool with captured output, a scratch
// folder, and the paths of built tools and test plug-ins.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/TempFolder.h"

extern char** environ;

namespace tooltest {

struct ProcessResult {
    int exitCode = -1;  // -1: did not start or ended by a signal
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shared scratch folder; names join to string paths, as the tools and
// the loaders take them.
class ScratchDir : public vn::testkit::TempFolder {
public:
    std::string operator/(const std::string& name) const { return (Path() / name).string(); }
    const std::filesystem::path& path() const { return Path(); }
};

// Runs program with args (no shell); stdout and stderr go to files in a
// scratch folder and are read back.
inline ProcessResult Run(const std::string& program, const std::vector<std::string>& args)
{
    ScratchDir dir;
    const std::string outFile = dir / "stdout", errFile = dir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProcessResult r;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.err = "cannot start " + program;
        return r;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = ReadText(outFile);
    r.err = ReadText(errFile);
    return r;
}

inline std::string BuildPath(const std::string& relative)
{
    return std::string(VN_BINARY_DIR) + "/" + relative;
}
inline std::string Vnhost()
{
    return BuildPath("tools/vnhost/vnhost");
}
inline std::string Vnpack()
{
    return BuildPath("tools/vnpack/vnpack");
}
inline std::string TestPlugin(const std::string& name)
{
    return BuildPath("tests/plugins/" + name + ".so");
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tooltest
