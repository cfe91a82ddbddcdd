#pragma once
// Command line of vnhost.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct NoteOption {
    int key = 60;
    double start = 0.0;   // seconds
    double length = 0.5;  // seconds
    int velocity = 100;
    int channel = 1;  // 1 to 16
};

struct ParamOption {
    std::string param;  // index or exact name
    float value = 0.0f;
    std::optional<double> at;  // seconds; none = before processing starts
};

struct Options {
    std::string command;  // "info" or "render"
    std::string plugin;
    std::string out;
    std::string in;
    std::string midi;
    std::string midiOut;  // text file of the MIDI the plug-in sends
    std::vector<NoteOption> notes;
    std::optional<double> rate;
    std::vector<int32_t> blocks{512};  // sizes in turn
    int32_t randomMax = 0;             // > 0: random sizes 1..randomMax
    uint32_t seed = 1;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    std::optional<int32_t> program;
    std::vector<ParamOption> params;
    std::string loadChunk;
    std::string saveChunk;
    bool presetChunk = false;
    double tempo = 120.0;
};

extern const char* const kVnhostUsage;

// Answers false with error set for a bad command line.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// Locale-independent number parsing of a whole text.
bool ParseDouble(const std::string& text, double& value);
bool ParseInt(const std::string& text, int64_t& value);
