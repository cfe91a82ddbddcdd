// vn_startup_probe PLUGIN: a host as lean as a fresh one, for the start-up
// benchmark. It opens the plug-in (dlopen), makes an instance and takes it
// to its first processed block (entry, effOpen, rate and block size,
// resume, one 512-frame block), then a second instance the same way, and
// prints the seconds to dlopen, to the first block and for the second
// instance. Nothing but the C and C++ libraries is loaded before the
// plug-in, so its dlopen loads what it needs itself.
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"

namespace {

constexpr int32_t kFrames = 512;

intptr_t QuietHost(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// An instance to its first processed block; false when there is none.
bool FirstBlock(AEffect* (*entry)(audioMasterCallback))
{
    AEffect* e = entry(&QuietHost);
    if (!e) return false;
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    static std::array<std::array<float, kFrames>, 2> in{}, out{};
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    e->processReplacing(e, ins, outs, kFrames);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vn_startup_probe PLUGIN\n");
        return 2;
    }
    const double t0 = Now();
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const double t1 = Now();
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto* entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
    if (!entry || !FirstBlock(entry)) return 1;
    const double t2 = Now();
    if (!FirstBlock(entry)) return 1;
    const double t3 = Now();
    std::printf("%.9f %.9f %.9f\n", t1 - t0, t2 - t0, t3 - t2);
    return 0;
}
