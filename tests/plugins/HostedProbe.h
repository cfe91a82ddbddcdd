#pragma once
// What the tests know of the hosted probe plug-ins (hosted_probe_plugin.cpp):
// the library of each variant and the functions every variant exports for
// the tests beside its entry point. A test opens the library again with
// dlopen (the same loaded copy) to reach them.
#include <cstdint>

namespace hosted_probe {

// Library file names (in the build's tests/plugins folder).
inline constexpr const char* kMain = "vn_hosted_probe.so";  // 2 in, 2 out, 3 programs, 3 parameters
inline constexpr const char* kVersion1 =
    "vn_hosted_probe_v1.so";  // VST version 1, 3 programs of 2 parameters, on program 1
inline constexpr const char* kChunks = "vn_hosted_probe_chunks.so";      // programs are chunks
inline constexpr const char* kSynth = "vn_hosted_probe_synth.so";        // 0 in, 2 out; sends MIDI and SysEx
inline constexpr const char* kSixOut = "vn_hosted_probe_2in6out.so";     // 2 in, 6 out
inline constexpr const char* kOneIn = "vn_hosted_probe_1in6out.so";      // 1 in, 6 out
inline constexpr const char* kThreads = "vn_hosted_probe_threads.so";    // calls its host from a thread of its own
inline constexpr const char* kGak = "vn_hosted_probe_gak.so";            // named "GakStoar Delta"
inline constexpr const char* kTank = "vn_hosted_probe_tank.so";          // named "SampleTank"
inline constexpr const char* kRnbw = "vn_hosted_probe_rnbw.so";          // uniqueID 'RNBW'
inline constexpr const char* kThrowing = "vn_hosted_probe_throwing.so";  // effOpen throws

// Exported by every variant (extern "C"):
//   int32_t vn_probe_calls(Call* out, int32_t capacity)
//       the dispatcher calls received since the last clear, oldest first;
//       answers how many there are (more than capacity: only the first ones)
//   int32_t vn_probe_events(Event* out, int32_t capacity)
//       the MIDI events received through effProcessEvents, oldest first
//   int32_t vn_probe_host_calls(int32_t* out, int32_t capacity)
//       host opcodes called, with the thread kind in bits 16..
//   void vn_probe_clear()
//   int32_t vn_probe_instances()  live effect records
//   intptr_t vn_probe_version_answer()  the host's audioMasterVersion answer inside main
struct Call {
    int32_t opcode;
    int32_t index;
    int64_t value;
};
struct Event {
    int32_t type;  // 1 MIDI, 6 SysEx
    int32_t delta;
    int32_t size;
    uint8_t bytes[64];
};
inline constexpr int32_t kFromOwnThread = 1 << 16;
inline constexpr int32_t kFromProcess = 2 << 16;

using CallsFn = int32_t (*)(Call*, int32_t);
using EventsFn = int32_t (*)(Event*, int32_t);
using HostCallsFn = int32_t (*)(int32_t*, int32_t);
using ClearFn = void (*)();
using InstancesFn = int32_t (*)();
using VersionAnswerFn = intptr_t (*)();

// The synth variant's answer to a note on: this SysEx, its key at index 3.
inline constexpr uint8_t kEchoSysex[] = {0xF0, 0x7D, 0x01, 0x00, 0xF7};

}  // namespace hosted_probe
