// vnpack PROJECT TEMPLATE OUT
//
// Scrambles the project archive PROJECT and writes a copy of the library
// TEMPLATE to OUT with the bytes as its project section (added, or
// replaced when TEMPLATE has one). objcopy does the ELF work; it is
// started with an argument vector, never through a shell. OUT is written
// under a temporary name, checked by reading the section back, and only
// then renamed, so a failure leaves no half-written OUT.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/resource/ElfFile.h"
#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The engine reads no larger project section.
constexpr size_t kMaxProjectBytes = size_t{1} << 30;

constexpr const char* kUsage =
    "usage: vnpack PROJECT TEMPLATE OUT\n"
    "  Scrambles the project archive PROJECT and writes a copy of the engine\n"
    "  library TEMPLATE to OUT, with the bytes as its section .VN1.165.\n"
    "  The environment variable OBJCOPY names the objcopy to use (default objcopy).\n";

// A path handed to objcopy: a leading '-' would read as an option.
std::string AsArgument(const std::string& path)
{
    return (!path.empty() && path[0] == '-') ? "./" + path : path;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    out.clear();
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        out.insert(out.end(), buf, buf + in.gcount());
        if (out.size() > kMaxProjectBytes) {
            error = path + " is larger than 1 GB";
            return false;
        }
    }
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Runs a program found on PATH with the given arguments; answers its exit
// status, or -1 with error set when it could not be started or was killed.
int Run(const std::vector<std::string>& args, std::string& error)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "cannot start " + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "lost " + args[0] + ": " + std::strerror(errno);
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        error = args[0] + " was stopped by a signal";
        return -1;
    }
    return WEXITSTATUS(status);
}

// A unique empty file next to path; its name is returned.
bool MakeTemp(const std::string& near, std::string& name, std::string& error)
{
    std::string pattern = near + ".vnpack-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) {
        error = "cannot create a temporary file next to " + near + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    name = buf.data();
    return true;
}

int Pack(const std::string& project, const std::string& templ, const std::string& out)
{
    std::string error;
    std::vector<uint8_t> bytes;
    if (!ReadFile(project, bytes, error)) {
        std::cerr << "vnpack: " << error << "\n";
        return 1;
    }
    ElfFile elf = ElfFile::FromPath(templ);
    if (!elf.ReadSections()) {
        std::cerr << "vnpack: " << (elf.Error().empty() ? "cannot read " + templ : elf.Error())
                  << " (TEMPLATE must be a 64-bit ELF library)\n";
        return 1;
    }
    const bool replace = elf.Find(kProjectSectionName).has_value();

    ScrambleProject(bytes.data(), bytes.size());
    std::string sectionFile, outTemp;
    if (!MakeTemp(out, sectionFile, error) || !MakeTemp(out, outTemp, error)) {
        if (!sectionFile.empty()) fs::remove(sectionFile);
        std::cerr << "vnpack: " << error << "\n";
        return 1;
    }
    auto cleanup = [&] {
        std::error_code ec;
        fs::remove(sectionFile, ec);
        fs::remove(outTemp, ec);
    };
    if (!WriteFile(sectionFile, bytes, error)) {
        cleanup();
        std::cerr << "vnpack: " << error << "\n";
        return 1;
    }

    const char* tool = std::getenv("OBJCOPY");
    const std::string objcopy = (tool != nullptr && tool[0] != '\0') ? tool : "objcopy";
    const std::string section = kProjectSectionName;
    std::vector<std::string> args = {objcopy};
    if (replace) {
        args.push_back("--update-section");
        args.push_back(section + "=" + sectionFile);
    } else {
        args.push_back("--add-section");
        args.push_back(section + "=" + sectionFile);
        args.push_back("--set-section-flags");
        args.push_back(section + "=contents,readonly");
    }
    args.push_back(AsArgument(templ));
    args.push_back(AsArgument(outTemp));
    const int status = Run(args, error);
    if (status != 0) {
        cleanup();
        if (status > 0) error = objcopy + " failed with exit status " + std::to_string(status);
        std::cerr << "vnpack: " << error << "\n";
        return 1;
    }

    const ProjectResource check = ReadProjectResource(outTemp);
    if (check.status != ProjectResourceStatus::Found || check.bytes != bytes) {
        cleanup();
        std::cerr << "vnpack: the section written by " << objcopy << " does not read back ("
                  << (check.error.empty() ? "different bytes" : check.error) << ")\n";
        return 1;
    }
    std::error_code ec;
    fs::permissions(outTemp, fs::status(templ, ec).permissions(), ec);
    fs::rename(outTemp, out, ec);
    if (ec) {
        cleanup();
        std::cerr << "vnpack: cannot write " << out << ": " << ec.message() << "\n";
        return 1;
    }
    fs::remove(sectionFile, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 4) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return Pack(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "vnpack: " << e.what() << "\n";
        return 1;
    }
}
