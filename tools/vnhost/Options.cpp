/*
 * Turns the command line into an Options record and holds the usage text. ParseOptions takes the
 * command and the plug-in by position, then walks the options and hands notes, parameters and
 * block sizes to their own parsers. These rest on ParseDouble and ParseInt, which accept a text
 * only if the whole of it is a number. The first mistake ends parsing with an error text, and the
 * record may then be partly filled, so it should be used only after a true result.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <sstream>

// Limits and defaults are repeated here as plain text; a changed limit in the parsers, such as
// kMaxBlock, has to be changed here too.
const char* const kVnhostUsage = R"(usage:
  vnhost info PLUGIN
      Prints the plug-in's record (counts, flags, IDs), its names, every
      parameter with its display text and label, and every program name.
  vnhost render PLUGIN --out FILE.wav [options]
      Renders offline and writes a 32-bit float WAV file with one channel
      per plug-in output.
  vnhost --help

render options:
  --out FILE            output WAV file (required)
  --in FILE             audio input (any file libsndfile reads); channel c
                        feeds input c, a mono file feeds every input
  --midi FILE.mid       MIDI input from a Standard MIDI File
  --note K,S,L[,V[,C]]  a note: key K (0-127), start S and length L in
                        seconds, velocity V (1-127, default 100), channel C
                        (1-16, default 1); may be given several times
  --rate HZ             sample rate (default: the input file's, else 44100)
  --block N             block size (default 512, at most 65536)
  --block N,M,...       varying block sizes, used in turn
  --block random:MAX    varying random block sizes from 1 to MAX
  --seed N              seed of the random block sizes (default 1)
  --length SECONDS      length (default: the input file's length, else the
                        last MIDI event plus one second, else 2 seconds)
  --frames N            length in samples
  --program N           program selected before processing
  --param P=V[@T]       sets parameter P (index or exact name) to the
                        normalised value V, before processing or exactly at
                        time T seconds; may be given several times
  --tempo BPM           tempo of the host transport (default 120)
  --load-chunk FILE     restores the plug-in's chunk before processing; a
                        bank chunk restores every program but plays program
                        0 unless --program selects one
  --save-chunk FILE     saves the plug-in's chunk after processing (a bank
                        chunk holds every program, not which one plays:
                        give --program again when it is loaded)
  --midi-out FILE       writes the MIDI the plug-in sends, one event a line:
                        the sample frame, then the bytes in hex
  --preset-chunk        the chunk options use the program chunk, not the bank

Errors are reported on standard error with a non-zero exit status.
)";

// Refuses empty text, leading spaces, a leading plus sign and anything after the number, and does
// not depend on the locale. Infinity and NaN parse but are turned down by isfinite, so the range
// checks of callers need not consider them. The value may have been written even when the answer
// is false, as with "1.5x".
bool ParseDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// As strict as ParseDouble: "64.0" fails at the point, and a number too large for 64 bits fails
// instead of wrapping.
bool ParseInt(const std::string& text, int64_t& value)
{
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

namespace {

// Bounds both the listed sizes and the maximum of random sizes, and keeps the casts to int32_t
// lossless.
constexpr int64_t kMaxBlock = 65536;

// Keeps empty parts, so that a stray separator reaches the number parser and is refused there.
// Empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    // getline reports nothing after a final separator, so the empty last part is added by hand:
    // "64," gives "64" and "".
    if (!text.empty() && text.back() == sep) parts.push_back("");
    return parts;
}

// Both ends are included. A number outside the range has already been stored in v when this
// answers false.
bool IntIn(const std::string& text, int64_t lo, int64_t hi, int64_t& v)
{
    return ParseInt(text, v) && v >= lo && v <= hi;
}

// "67,0.5,0.2,80" gives key 67 from 0.5 s for 0.2 s at velocity 80, on channel 1 by default. A
// length of zero is allowed.
bool ParseNote(const std::string& text, NoteOption& n, std::string& error)
{
    const auto p = Split(text, ',');
    int64_t key = 0, vel = 100, ch = 1;
    // The count is tested first, since the && chain then guards the indexing of p[0] to p[2].
    bool ok = (p.size() >= 3 && p.size() <= 5) && IntIn(p[0], 0, 127, key) && ParseDouble(p[1], n.start) &&
              ParseDouble(p[2], n.length) && n.start >= 0.0 && n.length >= 0.0;
    // Optional fields are read only when present, so the defaults above survive; a field that is
    // present but empty is an error.
    if (ok && p.size() >= 4) ok = IntIn(p[3], 1, 127, vel);
    if (ok && p.size() == 5) ok = IntIn(p[4], 1, 16, ch);
    if (!ok) {
        error = "bad --note '" + text + "' (want KEY,START,LENGTH[,VELOCITY[,CHANNEL]])";
        return false;
    }
    n.key = static_cast<int>(key);
    n.velocity = static_cast<int>(vel);
    n.channel = static_cast<int>(ch);
    return true;
}

bool ParseParam(const std::string& text, ParamOption& p, std::string& error)
{
    // The last equals sign splits name from value, and @ is looked for only after it, so a
    // parameter name may contain both. "A=B@1=0.5@2" sets "A=B@1" to 0.5 at 2 seconds.
    const size_t eq = text.rfind('=');
    bool ok = eq != std::string::npos && eq > 0;
    if (ok) {
        p.param = text.substr(0, eq);
        std::string rest = text.substr(eq + 1);
        const size_t at = rest.find('@');
        double v = 0.0;
        // Without an @, at is npos and substr takes the whole rest as the value.
        ok = ParseDouble(rest.substr(0, at), v) && v >= 0.0 && v <= 1.0;
        p.value = static_cast<float>(v);
        if (ok && at != std::string::npos) {
            double t = 0.0;
            ok = ParseDouble(rest.substr(at + 1), t) && t >= 0.0;
            // Set only when a time was given; otherwise the option keeps its initial value, which
            // lets "@0" differ from no time if that initial value is not zero.
            p.at = t;
        }
    }
    if (!ok) error = "bad --param '" + text + "' (want PARAM=VALUE[@SECONDS], VALUE from 0 to 1)";
    return ok;
}

// Clears both forms first, so a repeated --block replaces the earlier one. After success either
// blocks has entries or randomMax is above zero, never both.
bool ParseBlocks(const std::string& text, Options& o, std::string& error)
{
    int64_t v = 0;
    o.blocks.clear();
    o.randomMax = 0;
    if (text.rfind("random:", 0) == 0) {
        if (!IntIn(text.substr(7), 1, kMaxBlock, v)) {
            error = "bad --block '" + text + "'";
            return false;
        }
        o.randomMax = static_cast<int32_t>(v);
        return true;
    }
    for (const std::string& part : Split(text, ',')) {
        if (!IntIn(part, 1, kMaxBlock, v)) {
            error = "bad --block '" + text + "' (sizes from 1 to " + std::to_string(kMaxBlock) + ")";
            return false;
        }
        o.blocks.push_back(static_cast<int32_t>(v));
    }
    // Reached with an empty text, which Split turns into no parts and the loop therefore never
    // refuses.
    if (o.blocks.empty()) {
        error = "bad --block '" + text + "'";
        return false;
    }
    return true;
}

}  // namespace

// argv must hold at least the program name, as it is skipped without a check. Notes and parameters
// add up in the order given; for the other options that take a value, the last one wins.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        error = "no command given";
        return false;
    }
    o.command = args[0];
    if (o.command != "info" && o.command != "render") {
        error = "unknown command '" + o.command + "'";
        return false;
    }
    // The plug-in has to come right after the command, so an option in its place counts as a
    // missing plug-in.
    if (args.size() < 2 || args[1].rfind("--", 0) == 0) {
        error = "no plug-in given";
        return false;
    }
    o.plugin = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own step goes on to the next option. The value is
        // taken as it is, even if it starts with two dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        double d = 0.0;
        int64_t n = 0;
        // Anything after the plug-in is refused here, whether or not it looks like an option.
        if (o.command == "info") {
            error = "info takes no options ('" + a + "')";
            return false;
        }
        if (a == "--preset-chunk") {
            o.presetChunk = true;
            continue;
        }
        // Checked before the value is fetched, so a misspelt last option is called unknown instead
        // of lacking a value. A new option with a value needs an entry here and a branch below.
        static const char* const kValueOptions[] = {"--out",   "--in",    "--midi",       "--note",       "--rate",
                                                    "--block", "--seed",  "--length",     "--frames",     "--program",
                                                    "--param", "--tempo", "--load-chunk", "--save-chunk", "--midi-out"};
        bool known = false;
        for (const char* k : kValueOptions) known = known || a == k;
        if (!known) {
            error = "unknown option '" + a + "'";
            return false;
        }
        if (!value(v)) return false;
        // The value of option `a` is not one it takes; `hint` tells the range.
        auto bad = [&](const char* hint = "") {
            // The hint carries its own leading space; returning false lets a branch report and
            // leave in one statement.
            error = "bad " + a + " '" + v + "'" + hint;
            return false;
        };
        if (a == "--out")
            o.out = v;
        else if (a == "--in")
            o.in = v;
        else if (a == "--midi")
            o.midi = v;
        else if (a == "--midi-out")
            o.midiOut = v;
        else if (a == "--note") {
            // Parsed into a local, so a note that fails halfway never enters the list.
            NoteOption note;
            if (!ParseNote(v, note, error)) return false;
            o.notes.push_back(note);
        } else if (a == "--rate") {
            if (!ParseDouble(v, d) || d < 1000.0 || d > 1536000.0) return bad(" (1000 to 1536000)");
            o.rate = d;
        } else if (a == "--block") {
            if (!ParseBlocks(v, o, error)) return false;
        } else if (a == "--seed") {
            // The upper bound is what makes the cast below lossless; the same holds for --program
            // with INT32_MAX.
            if (!IntIn(v, 0, UINT32_MAX, n)) return bad();
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--length") {
            if (!ParseDouble(v, d) || d < 0.0 || d > 86400.0) return bad(" (seconds, up to 86400)");
            o.seconds = d;
        } else if (a == "--frames") {
            // The shift is done in 64 bits because 2 to the power 36 does not fit a 32-bit int.
            if (!IntIn(v, 0, int64_t{1} << 36, n)) return bad();
            o.frames = n;
        } else if (a == "--program") {
            if (!IntIn(v, 0, INT32_MAX, n)) return bad();
            o.program = static_cast<int32_t>(n);
        } else if (a == "--param") {
            ParamOption p;
            if (!ParseParam(v, p, error)) return false;
            o.params.push_back(p);
        } else if (a == "--tempo") {
            // Zero is refused here, whereas --length accepts it.
            if (!ParseDouble(v, d) || d <= 0.0 || d > 10000.0) return bad();
            o.tempo = d;
        } else if (a == "--load-chunk")
            o.loadChunk = v;
        else if (a == "--save-chunk")
            o.saveChunk = v;
        else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Can only be decided after the loop, as --out may stand anywhere among the options. An empty
    // file name counts as none.
    if (o.command == "render" && o.out.empty()) {
        error = "render needs --out FILE.wav";
        return false;
    }
    return true;
}
