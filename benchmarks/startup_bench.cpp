// Start-up of a plug-in as a host meets it: in a fresh, lean process
// (vn_startup_probe), from dlopen of the library to its first processed
// block, for the default synth (vn_vst.so) and the README's gain project;
// then a second instance in the same process to its first block. Each
// iteration starts the probe afresh; it times itself on the monotonic
// clock, so starting it is not timed. The iteration time is the first
// instance's; counters give the least of each over the run (the figures a
// loaded machine distorts least).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

extern char** environ;

namespace {

using Figures = std::array<double, 3>;  // dlopen, first block, second instance (seconds)

// Runs the probe on the plug-in and reads its figures; false when it gave none.
bool Probe(const std::string& plugin, Figures& figures)
{
    int channel[2];
    if (pipe(channel) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    std::string probe = std::string(VN_BINARY_DIR) + "/vn_startup_probe", path = plugin;
    char* argv[] = {probe.data(), path.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text.c_str(), "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) == 3;
}

void BM_StartUp(benchmark::State& state, const char* plugin)
{
    const std::string path = std::string(VN_BINARY_DIR) + "/" + plugin;
    Figures least{1e9, 1e9, 1e9};
    for (auto _ : state) {
        Figures figures{};
        if (!Probe(path, figures)) {
            state.SkipWithError("the probe could not start the plug-in");
            break;
        }
        state.SetIterationTime(figures[1]);
        for (size_t i = 0; i < figures.size(); ++i) least[i] = std::min(least[i], figures[i]);
    }
    state.counters["dlopen_ms_min"] = 1e3 * least[0];
    state.counters["first_block_ms_min"] = 1e3 * least[1];
    state.counters["second_instance_ms_min"] = 1e3 * least[2];
}
BENCHMARK_CAPTURE(BM_StartUp, default_synth, "vn_vst.so")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, gain, "test_plugins/vn_gain.so")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
