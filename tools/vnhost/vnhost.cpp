// vnhost: loads a VST 2 plug-in, prints what it reports, or renders audio
// offline from MIDI and audio input. See kVnhostUsage.

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MidiFile.h"
#include "Options.h"
#include "WavWriter.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstBasicHost.h"
#include "platform/vst2/VstEventList.h"
#include "platform/vst2/VstPluginLibrary.h"
#include "platform/vst2/VstProperties.h"

namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* f) const noexcept { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// What Fail throws and main catches. It does not derive from std::exception, so main needs a
// handler of its own for it.
struct Failure {
    std::string text;
};

// Ends the run from any depth: the stack unwinds, which closes open files through their owners,
// and main prints the text and returns 1. Being noreturn, it lets FindParameter end without a
// return value.
[[noreturn]] void Fail(const std::string& text)
{
    throw Failure{text};
}

// Whole files (MIDI files, chunks) up to kMaxFileBytes.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
// The longest render, whatever sets its length (as --length allows).
constexpr double kMaxRenderSeconds = 86400.0;
// Output frames gathered before one write to the WAV file.
constexpr int64_t kWriteFrames = 16384;
// Audio input held in memory, in samples of all channels.
constexpr int64_t kMaxInputSamples = int64_t{1} << 28;

// Reads in pieces of 64 KB without asking for the size first, and checks the limit after each
// piece, so the vector passes kMaxFileBytes by at most one piece before the run fails.
std::vector<uint8_t> ReadBytes(const std::string& path, const char* what)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(std::string("cannot open ") + what + " " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    char buf[65536];
    // The last, short read sets the fail state but still delivers bytes, hence the test of
    // gcount(). A file of 70000 bytes gives 65536, then 4464, and the third read gives 0 and ends
    // the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + in.gcount());
        if (bytes.size() > kMaxFileBytes) Fail(std::string(what) + " " + path + " is larger than 256 MB");
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
    // end.
    if (in.bad()) Fail(std::string("cannot read ") + what + " " + path);
    return bytes;
}

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using OutputFile = std::unique_ptr<std::FILE, FileCloser>;

OutputFile OpenForWriting(const std::string& path)
{
    OutputFile file(std::fopen(path.c_str(), "wb"));
    if (!file) Fail("cannot write " + path + ": " + std::strerror(errno));
    return file;
}

// Writes the whole content and closes the file, leaving the handle empty, so it can be called once
// per file. Elements must be one byte wide, since size() is passed as the byte count.
template <class Bytes>
void WriteAll(OutputFile& file, const std::string& path, const Bytes& bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        Fail("cannot write " + path + ": " + std::strerror(errno));
    // Closing flushes the buffer, so a full disk may show up only here. The handle is released
    // first, or its deleter would close the file again.
    if (std::fclose(file.release()) != 0) Fail("cannot write " + path + ": " + std::strerror(errno));
}

// One line per event: "frame b0 b1 ...", the bytes as two hex digits.
void WriteMidiLog(OutputFile& file, const std::string& path, const std::vector<VstBasicHost::MidiOut>& events)
{
    std::string text;
    // Room for a space, two digits and the terminating null.
    char hex[4];
    for (const VstBasicHost::MidiOut& m : events) {
        text += std::to_string(m.frame);
        for (uint8_t b : m.bytes) {
            std::snprintf(hex, sizeof hex, " %02x", b);
            text += hex;
        }
        text += '\n';
    }
    WriteAll(file, path, text);
}

// Shows the highest byte first, so 0x56737450 gives "VstP". A byte outside printable ASCII becomes
// '?', which keeps the result at four characters.
std::string FourCC(int32_t id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

// A text from the plug-in, shown within quotes with control bytes escaped.
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        // Plain char may be signed. As unsigned, bytes from 0x80 up, such as those of UTF-8 text,
        // are not mistaken for control bytes and pass unchanged, while a tab becomes \x09.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32 || u == 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Joins the names of the set bits with spaces, in table order. A bit without an entry is left out,
// which is why Info prints the raw number as well.
std::string FlagNames(int32_t flags)
{
    static const std::pair<int32_t, const char*> kNames[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsHasClip, "HasClip"},
        {effFlagsHasVu, "HasVu"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsExtIsAsync, "ExtIsAsync"},
        {effFlagsExtHasBuffer, "ExtHasBuffer"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string out;
    for (const auto& [bit, name] : kNames) {
        if ((flags & bit) != 0) out += std::string(out.empty() ? "" : " ") + name;
    }
    return out;
}

// Both callers declare the host before the library, so on any exit, a thrown Failure included, the
// library is destroyed first and the host it was loaded with still exists.
void LoadPlugin(VstPluginLibrary& lib, const std::string& path, VstBasicHost& host)
{
    if (lib.Load(path, host) != VstLoadStatus::Loaded) Fail(lib.ErrorText());
}

// Queries the plug-in without ever switching processing on. effOpen comes before the other
// dispatches, and every use of the effect comes before Unload.
int Info(const Options& o)
{
    VstBasicHost host;
    VstPluginLibrary lib;
    LoadPlugin(lib, o.plugin, host);
    AEffect* e = lib.Effect();
    lib.Dispatch(effOpen);
    std::cout << "plugin: " << o.plugin << "\n"
              << "entry: " << lib.EntryName() << "\n"
              << "magic: " << FourCC(e->magic) << "\n"
              << "uniqueID: " << e->uniqueID << " '" << FourCC(e->uniqueID) << "'\n"
              << "version: " << e->version << "\n"
              << "numInputs: " << e->numInputs << "\n"
              << "numOutputs: " << e->numOutputs << "\n"
              << "numParams: " << e->numParams << "\n"
              << "numPrograms: " << e->numPrograms << "\n"
              << "initialDelay: " << e->initialDelay << "\n"
              << "flags: " << e->flags << " (" << FlagNames(e->flags) << ")\n"
              << "vstVersion: " << lib.Dispatch(effGetVstVersion) << "\n"
              << "category: " << lib.Dispatch(effGetPlugCategory) << "\n"
              << "effectName: " << Quote(lib.GetText(effGetEffectName)) << "\n"
              << "vendor: " << Quote(lib.GetText(effGetVendorString)) << "\n"
              << "product: " << Quote(lib.GetText(effGetProductString)) << "\n"
              << "vendorVersion: " << lib.Dispatch(effGetVendorVersion) << "\n";
    for (const char* text :
         {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstEvents", "sendVstMidiEvent"}) {
        // The answer is printed as the plug-in gives it. By VST 2 convention 1 means yes, -1 no
        // and 0 that it does not know.
        std::cout << "canDo " << text << ": " << lib.Dispatch(effCanDo, 0, 0, const_cast<char*>(text)) << "\n";
    }
    for (const bool output : {false, true}) {
        const int32_t count = output ? e->numOutputs : e->numInputs;
        for (int32_t i = 0; i < count; ++i) {
            VstPinProperties pin{};
            // An answer of 0 means the plug-in filled in nothing for this pin, so the pin gets no
            // line.
            if (lib.Dispatch(output ? effGetOutputProperties : effGetInputProperties, i, 0, &pin) == 0) continue;
            // The plug-in may fill the whole array, so a null is forced at the end before the
            // label is read as a string.
            pin.label[sizeof pin.label - 1] = '\0';
            pin.shortLabel[sizeof pin.shortLabel - 1] = '\0';
            std::cout << (output ? "output " : "input ") << i << ": label=" << Quote(pin.label)
                      << " shortLabel=" << Quote(pin.shortLabel) << " flags=" << pin.flags
                      << " arrangement=" << pin.arrangementType << "\n";
        }
    }
    for (int32_t i = 0; i < e->numParams; ++i) {
        std::cout << "parameter " << i << ": name=" << Quote(lib.GetText(effGetParamName, i))
                  << " value=" << lib.GetParameter(i) << " display=" << Quote(lib.GetText(effGetParamDisplay, i))
                  << " label=" << Quote(lib.GetText(effGetParamLabel, i)) << "\n";
    }
    // Program names: indexed where the plug-in offers it, else by selecting
    // each program in turn; the program selected before is restored.
    const intptr_t current = lib.Dispatch(effGetProgram);
    for (int32_t i = 0; i < e->numPrograms; ++i) {
        char buf[512] = {};
        std::string name;
        if (lib.Dispatch(effGetProgramNameIndexed, i, -1, buf) != 0) {
            buf[sizeof buf - 1] = '\0';
            name = buf;
        } else {
            // This really changes the selected program, so the parameter values have to be printed
            // before this loop, and the earlier program is selected again after it.
            lib.Dispatch(effSetProgram, 0, i);
            name = lib.GetText(effGetProgramName);
        }
        std::cout << "program " << i << ": " << Quote(name) << "\n";
    }
    lib.Dispatch(effSetProgram, 0, current);
    lib.Unload();
    return 0;
}

// A MIDI message at a sample position.
struct FrameMidi {
    // Counted from the start of the render, not of a block. Render subtracts the block's position
    // to get the offset the plug-in sees.
    int64_t frame;
    std::vector<uint8_t> bytes;
};

// A parameter change at a sample position.
struct FrameParam {
    int64_t frame;
    int32_t index;
    float value;
};

// Text that parses as a whole number is taken as an index and never tried as a name. Otherwise the
// name must match exactly, and of several parameters with the same name the first is used. Either
// way a miss ends the run through Fail.
int32_t FindParameter(const VstPluginLibrary& lib, const std::string& name)
{
    const int32_t count = lib.Effect()->numParams;
    int64_t index = 0;
    if (ParseInt(name, index)) {
        if (index < 0 || index >= count)
            Fail("parameter " + name + " does not exist (the plug-in has " + std::to_string(count) + ")");
        return static_cast<int32_t>(index);
    }
    for (int32_t i = 0; i < count; ++i)
        if (lib.GetText(effGetParamName, i) == name) return i;
    Fail("the plug-in has no parameter named '" + name + "'");
}

// With no input file it stays at its defaults, and Render takes channels == 0 as the sign to feed
// silence.
struct AudioInput {
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int64_t frames = 0;
    double rate = 0.0;
};

AudioInput ReadAudio(const std::string& path)
{
    // libsndfile wants the format field to be zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) Fail("cannot read audio input " + path + ": " + sf_strerror(nullptr));
    AudioInput a;
    a.channels = info.channels;
    a.rate = info.samplerate;
    // Dividing the limit, rather than multiplying frames by channels, keeps the test from
    // overflowing. A stereo file may have up to 134217728 frames. Channels are tested first, so
    // the division never sees zero.
    if (info.channels <= 0 || info.channels > 256 || info.frames < 0 ||
        info.frames > kMaxInputSamples / info.channels) {
        sf_close(f);
        Fail("audio input " + path + " is too large or has no channels");
    }
    a.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    // The file may deliver fewer frames than its header declares. The number really read becomes
    // the length, and the buffer is cut to match.
    a.frames = sf_readf_float(f, a.samples.data(), info.frames);
    sf_close(f);
    a.samples.resize(static_cast<size_t>(a.frames) * static_cast<size_t>(a.channels));
    return a;
}

// Appends a note-on and a note-off per note, unsorted, and raises lastSeconds to the latest note
// end, from which Render may set the length.
void AddNoteEvents(const Options& o, double rate, std::vector<FrameMidi>& midi, double& lastSeconds)
{
    for (const NoteOption& n : o.notes) {
        // Channels are 1 to 16 on the command line but 0 to 15 in the status byte, so channel 1
        // gives 0x90 for note-on and 0x80 for note-off.
        const auto status = static_cast<uint8_t>(n.channel - 1);
        const auto on = static_cast<int64_t>(std::llround(n.start * rate));
        // The end time is rounded, not the length added to a rounded start, so rounding errors do
        // not add up. At 44100 Hz a note at 0.5 s lasting 0.5 s runs from frame 22050 to 44100.
        const auto off = static_cast<int64_t>(std::llround((n.start + n.length) * rate));
        midi.push_back(
            {on, {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(n.key), static_cast<uint8_t>(n.velocity)}});
        midi.push_back({off, {static_cast<uint8_t>(0x80 | status), static_cast<uint8_t>(n.key), 0}});
        lastSeconds = std::max(lastSeconds, n.start + n.length);
    }
}

// Gathers the inputs and the length first, then sets up the plug-in, then renders block by block.
// Steps that can fail on bad arguments come early where they can, since rendering may take long.
int Render(const Options& o)
{
    AudioInput input;
    if (!o.in.empty()) input = ReadAudio(o.in);
    // An explicit --rate wins, then the rate of the audio input, then this default. The mismatch
    // test below can therefore only fail when both --rate and an input are given.
    double rate = 44100.0;
    if (o.rate)
        rate = *o.rate;
    else if (!o.in.empty())
        rate = input.rate;
    if (!o.in.empty() && input.rate != rate) {
        Fail("the audio input's rate (" + std::to_string(static_cast<int64_t>(input.rate)) +
             " Hz) differs from --rate; vnhost does not resample");
    }

    std::vector<FrameMidi> midi;
    // A negative value means that there is no MIDI at all. A file whose only event is at 0 s still
    // counts as having some.
    double lastMidi = -1.0;
    if (!o.midi.empty()) {
        std::vector<TimedMidi> events;
        std::string error;
        if (!ReadStandardMidiFile(ReadBytes(o.midi, "MIDI file"), events, error)) Fail(o.midi + ": " + error);
        for (TimedMidi& t : events) {
            midi.push_back({static_cast<int64_t>(std::llround(t.seconds * rate)), std::move(t.bytes)});
            lastMidi = std::max(lastMidi, t.seconds);
        }
    }
    AddNoteEvents(o, rate, midi, lastMidi);
    // The sort must be stable: messages on the same frame keep the order in which they were added,
    // file events before command-line notes. If a note ends on the frame where the next one given
    // starts on the same key, its note-off stays ahead of the new note-on.
    std::stable_sort(midi.begin(), midi.end(),
                     [](const FrameMidi& a, const FrameMidi& b) { return a.frame < b.frame; });

    // The first source present sets the length: --frames, the length in seconds, the audio input,
    // the last MIDI time plus one second for the sound to die away, else these two seconds. A last
    // note ending at 1.5 s gives 110250 frames at 44100 Hz.
    int64_t total = static_cast<int64_t>(std::llround(2.0 * rate));
    if (o.frames)
        total = *o.frames;
    else if (o.seconds)
        total = static_cast<int64_t>(std::llround(*o.seconds * rate));
    else if (!o.in.empty())
        total = input.frames;
    else if (lastMidi >= 0.0)
        total = static_cast<int64_t>(std::llround((lastMidi + 1.0) * rate));
    // Every source of the length (a MIDI file, note times, --frames) has the
    // limit of --length.
    if (static_cast<double>(total) > kMaxRenderSeconds * rate) {
        Fail("the render would last " + std::to_string(static_cast<double>(total) / rate) + " seconds; the limit is " +
             std::to_string(static_cast<int64_t>(kMaxRenderSeconds)) + " seconds (as for --length)");
    }
    // Files written after rendering are opened first: a path that cannot be
    // written fails before any audio is made.
    OutputFile midiOut, chunkOut;
    if (!o.midiOut.empty()) midiOut = OpenForWriting(o.midiOut);
    if (!o.saveChunk.empty()) chunkOut = OpenForWriting(o.saveChunk);

    // No block is longer than this, because the loop only ever shortens the size it picks. The
    // plug-in is told this maximum and the buffers are sized by it. max_element needs a list that
    // is not empty, and Options starts with one entry.
    const int32_t maxBlock = o.randomMax > 0 ? o.randomMax : *std::max_element(o.blocks.begin(), o.blocks.end());

    VstBasicHost host;
    // The host is set up before loading, because a VST 2 plug-in may already ask for the rate or
    // block size from its entry point.
    host.SetSampleRate(rate);
    host.SetBlockSize(maxBlock);
    host.SetTempo(o.tempo);
    VstPluginLibrary lib;
    LoadPlugin(lib, o.plugin, host);
    AEffect* e = lib.Effect();
    const int32_t ins = e->numInputs;
    const int32_t outs = e->numOutputs;
    // The WAV file takes its channel count from the outputs, so there must be at least one.
    if (outs <= 0) Fail("the plug-in has no audio outputs");

    lib.Dispatch(effOpen);
    // Rate and block size are set while processing is still off, as VST 2 expects. Program, chunk
    // and parameters follow in that order, so each can override what the one before it set.
    lib.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    lib.Dispatch(effSetBlockSize, 0, maxBlock);
    if (o.program) {
        if (*o.program >= e->numPrograms)
            Fail("program " + std::to_string(*o.program) + " does not exist (the plug-in has " +
                 std::to_string(e->numPrograms) + ")");
        lib.Dispatch(effBeginSetProgram);
        lib.Dispatch(effSetProgram, 0, *o.program);
        lib.Dispatch(effEndSetProgram);
    }
    if (!o.loadChunk.empty()) {
        const std::vector<uint8_t> chunk = ReadBytes(o.loadChunk, "chunk file");
        if ((e->flags & effFlagsProgramChunks) == 0) Fail("the plug-in does not take chunks");
        // The plug-in says why on standard error (its message box) before this.
        if (lib.SetChunk(chunk, o.presetChunk) == 0) Fail("the plug-in refused the chunk from " + o.loadChunk);
    }
    // Only changes with a time end up here. The others are applied at once, in command-line order,
    // before processing starts.
    std::vector<FrameParam> changes;
    for (const ParamOption& p : o.params) {
        const int32_t index = FindParameter(lib, p.param);
        if (!p.at)
            lib.SetParameter(index, p.value);
        else
            changes.push_back({static_cast<int64_t>(std::llround(*p.at * rate)), index, p.value});
    }
    // Stable again, so of two changes to one parameter on the same frame the one given last takes
    // effect last.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const FrameParam& a, const FrameParam& b) { return a.frame < b.frame; });

    // Processing is switched on only after the setup is complete. The two calls are undone in
    // reverse order after the loop.
    lib.Dispatch(effMainsChanged, 0, 1);
    lib.Dispatch(effStartProcess);

    std::vector<std::vector<float>> inBuf(static_cast<size_t>(ins), std::vector<float>(maxBlock));
    std::vector<std::vector<float>> outBuf(static_cast<size_t>(outs), std::vector<float>(maxBlock));
    std::vector<float*> inPtr, outPtr;
    // The pointers are taken once for the whole render, so the channel buffers must not be resized
    // after this.
    for (auto& b : inBuf) inPtr.push_back(b.data());
    for (auto& b : outBuf) outPtr.push_back(b.data());
    // Blocks are gathered and written in large pieces, not one write a block.
    std::vector<float> interleaved;
    // A flush follows as soon as kWriteFrames frames are gathered, so at most that many less one
    // are waiting when a block of up to maxBlock is added. The vector therefore never has to grow
    // during the render.
    interleaved.reserve(static_cast<size_t>(kWriteFrames + maxBlock) * static_cast<size_t>(outs));

    VstEventList events(4096);

    WavWriter out;
    std::string outError;
    // Opened only now because the channel count is known once the plug-in is loaded. The header
    // holds a whole number, so a fractional rate is rounded.
    if (!out.Open(o.out, outs, static_cast<int32_t>(std::lround(rate)), outError))
        Fail("cannot write " + o.out + ": " + outError);
    auto flush = [&] {
        if (!out.Write(interleaved, outError)) Fail("cannot write all of " + o.out + ": " + outError);
        interleaved.clear();
    };
    // Idle calls for plug-ins that ask for them, every 10 ms of audio.
    const int64_t idleEvery = std::max<int64_t>(1, static_cast<int64_t>(rate / 100.0));
    int64_t lastIdle = 0;
    // A fixed seed repeats the same block sizes from run to run, so a fault that depends on them
    // can be reproduced.
    std::mt19937 random(o.seed);
    size_t patternIndex = 0;
    size_t nextMidi = 0, nextChange = 0;
    for (int64_t pos = 0; pos < total;) {
        // The sizes repeat in turn: 64 and 128 give 64, 128, 64 and so on. A block cut short below
        // still uses up its entry.
        int64_t frames = o.randomMax > 0 ? std::uniform_int_distribution<int32_t>(1, o.randomMax)(random)
                                         : o.blocks[patternIndex++ % o.blocks.size()];
        frames = std::min(frames, total - pos);
        // Parameter changes land exactly on their sample: a block ends there.
        // They come from a thread other than the one that made the plug-in, as
        // a host's automation does, so the plug-in applies them at the next
        // block's first sample.
        if (nextChange < changes.size() && changes[nextChange].frame <= pos) {
            // The thread works on nextChange and changes by reference. The join right after it
            // means that the two threads never touch them at the same time and that the changes
            // are made before this block is processed.
            std::thread automation([&] {
                while (nextChange < changes.size() && changes[nextChange].frame <= pos) {
                    lib.SetParameter(changes[nextChange].index, changes[nextChange].value);
                    ++nextChange;
                }
            });
            automation.join();
        }
        // Changes due by now have been applied, so the next one lies after pos and at least one
        // frame remains. With pos at 512, a size of 512 and a change at 700, this block gets 188
        // frames and the next starts at 700.
        if (nextChange < changes.size()) frames = std::min(frames, changes[nextChange].frame - pos);
        const auto n = static_cast<int32_t>(frames);

        for (int32_t c = 0; c < ins; ++c) {
            float* dst = inBuf[c].data();
            for (int32_t i = 0; i < n; ++i) {
                float v = 0.0f;
                if (input.channels > 0 && pos + i < input.frames) {
                    // A mono input feeds every plug-in input. Otherwise channels map one to one:
                    // inputs beyond the file's channels get silence, and channels beyond the
                    // plug-in's inputs are ignored. Past the end of the file all inputs get
                    // silence.
                    const int src = input.channels == 1 ? 0 : c;
                    if (src < input.channels)
                        v = input.samples[static_cast<size_t>(pos + i) * input.channels + static_cast<size_t>(src)];
                }
                dst[i] = v;
            }
        }
        events.Clear();
        while (nextMidi < midi.size() && midi[nextMidi].frame < pos + n) {
            const FrameMidi& m = midi[nextMidi++];
            // The offset within the block: frame 1100 in a block starting at 1024 gives 76. A
            // message held back from an earlier block has a frame before pos and is played at the
            // block's first sample.
            const auto delta = static_cast<int32_t>(std::max<int64_t>(m.frame - pos, 0));
            const bool added = m.bytes[0] == 0xF0 ? events.AddSysex(delta, m.bytes.data(), m.bytes.size())
                                                  : events.AddMidi(delta, m.bytes.data(), m.bytes.size());
            if (!added) {
                // A full list: the rest waits for the next block.
                --nextMidi;
                break;
            }
        }
        // The position comes first, since the plug-in can ask the host for the time during either
        // of the next two calls. Events go in before the audio call because they apply to the
        // block processed next.
        host.SetPosition(pos);
        lib.ProcessEvents(events.Events());
        lib.Process(inPtr.data(), outPtr.data(), n);
        // One sample of each output per frame, the order WavWriter expects. Whole frames are
        // appended, so a flush never splits one.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t c = 0; c < outs; ++c) interleaved.push_back(outBuf[c][i]);
        if (interleaved.size() >= static_cast<size_t>(kWriteFrames) * static_cast<size_t>(outs)) flush();
        pos += n;
        if (host.WantsIdle() && pos - lastIdle >= idleEvery) {
            lastIdle = pos;
            // An answer of 0 means that the plug-in needs no more idle calls.
            if (lib.Dispatch(effIdle) == 0) host.StopIdle();
        }
    }

    // Writes what the last blocks left below the threshold.
    flush();
    lib.Dispatch(effStopProcess);
    lib.Dispatch(effMainsChanged, 0, 0);
    if (!o.saveChunk.empty()) {
        if ((e->flags & effFlagsProgramChunks) == 0) Fail("the plug-in does not give chunks");
        // Taken after the render, so the chunk reflects the parameter changes made during it as
        // well as the initial settings.
        const std::vector<uint8_t> chunk = lib.GetChunk(o.presetChunk);
        if (chunk.empty()) Fail("the plug-in gave no chunk");
        WriteAll(chunkOut, o.saveChunk, chunk);
    }
    if (!o.midiOut.empty()) {
        // An incomplete log would look like a complete one, so lost events fail the run instead.
        if (host.LostMidi() > 0)
            Fail("out of memory: " + std::to_string(host.LostMidi()) +
                 " MIDI events the plug-in sent were not recorded");
        WriteMidiLog(midiOut, o.midiOut, host.MidiLog());
    }
    // The samples have all been handed to the writer by now, so the plug-in can go before the WAV
    // header gets its final sizes. The effect pointer must not be used below this line.
    lib.Unload();
    if (!out.Close(outError)) Fail("cannot write all of " + o.out + ": " + outError);
    return 0;
}

}  // namespace

// Returns 0 on success or for help, 2 for a bad command line, which also prints the usage, and 1
// when the work itself fails.
int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kVnhostUsage;
        return 0;
    }
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "vnhost: " << error << "\n" << kVnhostUsage;
        return 2;
    }
    // Standard exceptions, such as running out of memory for a large render, are reported like a
    // Failure rather than ending the process abruptly.
    try {
        return options.command == "info" ? Info(options) : Render(options);
    } catch (const Failure& f) {
        std::cerr << "vnhost: " << f.text << "\n";
    } catch (const std::exception& ex) {
        std::cerr << "vnhost: " << ex.what() << "\n";
    }
    return 1;
}
