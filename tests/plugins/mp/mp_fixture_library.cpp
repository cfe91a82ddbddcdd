// A second-generation module library for the hosting tests. Its factory
// makes three module types (see mp_fixture.xml):
//  - "MP Gain": Out = In x Gain x the number in the file "mp_factor.txt"
//    (1 without one); MIDI notes come back an octave higher; every change of
//    Gain is sent on as "Level"; the output follows the input's stream
//    state, and the module sleeps while its input is static; "sdk" data
//    from the GUI part is answered with the same bytes under id + 1. Its GUI
//    part notes pin values and messages and adds one menu entry.
//  - "MP Voice": one instance per voice, Out = 0.25 while it runs; notes
//    the GUI data each copy receives.
//  - "MP Echo": processing part only; asks for the shared table at half
//    the engine rate and answers GUI data.
// Built also as broken variants (MP_FIXTURE_VARIANT) that fail one of the
// three things a host relies on. Every observation is a line of the log
// that the extra exports fixture_log and fixture_clear give the tests.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "vn_sdk/MpInterfaces.h"

// A host enters through MP_GetFactory, asks the Factory for IID_MP_FACTORY and has CreateInstance
// build a Processing or a Gui. Processing renders in Process, cutting the block at event times so
// that Run and Event take turns. Both parts report through Note, which appends to one log under
// g_log_mutex, and both draw their log numbers from g_instances. Objects start with one reference,
// which belongs to whoever receives them, and delete themselves on the last Release.
#define MP_VARIANT_WORKING 0
#define MP_VARIANT_NO_EXPORT 1     // no MP_GetFactory
#define MP_VARIANT_NO_FACTORY 2    // the object MP_GetFactory gives refuses IID_MP_FACTORY
#define MP_VARIANT_NO_DSP 3        // instances refuse IID_MP_DSP_PLUGIN
#define MP_VARIANT_NULL_ANSWERS 4  // "done", with null objects
#define MP_VARIANT_THROWING 5      // the processing part throws
#ifndef MP_FIXTURE_VARIANT
// A build that names no variant gets the working library. Most variants are picked by plain ifs on
// this constant; the missing export needs the preprocessor, at the end of the file.
#define MP_FIXTURE_VARIANT MP_VARIANT_WORKING
#endif

using namespace vnmp;

namespace {

std::mutex g_log_mutex;
std::string g_log;
// Shared by processing and GUI parts, so a number names one object in the log. The first object is
// 1, and fixture_clear does not start the count again.
std::atomic<int> g_instances{0};

// Formats on the stack before taking the lock. Text beyond 511 characters is cut. Text and newline
// go in under one lock, so lines from different threads cannot mix.
__attribute__((format(printf, 1, 2))) void Note(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log += line;
    g_log += '\n';
}

// Null gives an empty string. Each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair
// gives two.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

bool Is(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b) ++a, ++b;
    // Equal only when both strings ended together: "MP" against "MP Gain" stops at the terminator
    // and the space, which differ. Neither pointer may be null.
    return *a == *b;
}

// Reference counting shared by the interfaces of one object.
class Counted {
public:
    // Must be virtual: ReleaseCount deletes through Counted, and the derived destructor has to
    // run.
    virtual ~Counted() = default;
    int32_t AddRefCount() { return ++references_; }
    int32_t ReleaseCount()
    {
        // The result is kept in a local because the member is gone after the delete. The atomic
        // decrement lets just one caller see zero.
        const int32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1 for the creator, which is why CreateInstance and MP_GetFactory hand out new
    // objects without AddRef.
    std::atomic<int32_t> references_{1};
};

// One pair of overrides serves all interface bases of a class, so both interfaces of Gui share a
// single count.
#define MP_COUNTED             \
    int32_t AddRef() override  \
    {                          \
        return AddRefCount();  \
    }                          \
    int32_t Release() override \
    {                          \
        return ReleaseCount(); \
    }

// Pin ids of the description.
constexpr int32_t G_IN = 0, G_GAIN = 1, G_OUT = 2, G_MIDI_IN = 3, G_MIDI_OUT = 4, G_LEVEL = 5;
constexpr int32_t V_OUT = 1;

// Data of up to 4 bytes lies inside the event, in parm3 itself; longer data is behind extra. The
// inline pointer is good only as long as the event is.
const uint8_t* EventData(const MpEvent* e)
{
    return e->parm2 <= 4 ? reinterpret_cast<const uint8_t*>(&e->parm3) : e->extra;
}

class Processing : public IMpAudioPlugin, public Counted {
public:
    Processing(IMpHost* host, int kind) : host_(host), kind_(kind), number_(++g_instances)
    {
        Note("%d made kind %d", number_, kind_);
    }
    ~Processing() override { Note("%d released", number_); }
    MP_COUNTED

    int32_t QueryInterface(const MpGuid* iid, void** object) override
    {
        *object = nullptr;
        const bool dsp = GuidsEqual(*iid, IID_MP_DSP_PLUGIN) && MP_FIXTURE_VARIANT != MP_VARIANT_NO_DSP;
        if (!dsp && !GuidsEqual(*iid, IID_IMpUnknown)) return MP_NOSUPPORT;
        *object = static_cast<IMpAudioPlugin*>(this);
        // This reference belongs to the caller, who must Release it.
        AddRef();
        return MP_OK;
    }

    int32_t Open() override
    {
        if (MP_FIXTURE_VARIANT == MP_VARIANT_THROWING) throw std::runtime_error("open");
        // The starting values show up in the log where the host leaves an answer unset; -1 keeps
        // that apart from a real 0 for polyphonic.
        int32_t block = 0, handle = 0, version = 0, poly = -1;
        float rate = 0;
        host_->GetBlockSize(&block);
        host_->GetSampleRate(&rate);
        host_->GetHandle(&handle);
        host_->GetHostVersion(&version);
        host_->IsPolyphonic(&poly);
        char16_t id[4], vendor[64];
        host_->GetHostId(4, id);
        host_->GetHostVendorString(64, vendor);
        Note("%d open block %d rate %g version %d polyphonic %d id '%s' vendor '%s'", number_, block, rate, version,
             poly, Narrow(id).c_str(), Narrow(vendor).c_str());
        void* table = nullptr;
        int32_t fill = -1;
        // "MP Echo" asks at another rate.
        host_->AllocateSharedMemory(u"MP Table", &table, kind_ == 2 ? rate * 0.5f : rate, 8, &fill);
        // Only an instance told to fill writes its number. If instance 1 fills the table and
        // instance 2 gets the same one with fill 0, both log first 1, which proves the sharing.
        if (table && fill) static_cast<float*>(table)[0] = static_cast<float>(number_);
        Note("%d table %p fill %d first %g", number_, table, fill, table ? static_cast<float*>(table)[0] : -1.0f);
        char16_t path[256];
        host_->ResolveFilename(u"notes.TXT", 256, path);
        Note("%d resolved '%s'", number_, Narrow(path).c_str());
        if (kind_ == 0) ReadFactor();
        // Sent before any processing: due at the block start plus 3.
        const uint8_t program[2] = {0xC0, 0x05};
        if (kind_ == 0) host_->SetPin(3, G_MIDI_OUT, 2, program);
        return MP_OK;
    }

    int32_t SetBuffer(int32_t pin, float* samples) override
    {
        // Other pin numbers are ignored but still answered with MP_OK. Run reads the slots afresh,
        // so the host may change buffers between blocks.
        if (pin >= 0 && pin < 8) buffers_[pin] = samples;
        return MP_OK;
    }

    // Renders up to each event before applying it. With count 64 and a gain event at 16, samples 0
    // to 15 use the old gain and 16 to 63 the new one. Events must come in time order; two at the
    // same time just give an empty run between them.
    int32_t Process(int32_t count, const MpEvent* events) override
    {
        if (MP_FIXTURE_VARIANT == MP_VARIANT_THROWING) throw std::runtime_error("process");
        int32_t done = 0;
        bool sleep = false;
        for (const MpEvent* e = events; e; e = e->next) {
            Run(done, e->time);
            done = e->time;
            // Event stands left of the || so that it runs even when an earlier event has already
            // asked for sleep.
            sleep = Event(*e) || sleep;
        }
        Run(done, count);
        // Sleep waits until the rest of the block is rendered, so the output buffer is complete
        // first.
        if (sleep) {
            Note("%d sleeps", number_);
            host_->Sleep();
        }
        return MP_OK;
    }

    int32_t ReceiveMessageFromGui(int32_t id, int32_t size, const void* bytes) override
    {
        // The length comes from size, so bytes needs no terminator; the log line still ends at the
        // first zero byte.
        const std::string text(static_cast<const char*>(bytes), static_cast<size_t>(size));
        Note("%d gui %d size %d %s", number_, id, size, text.c_str());
        host_->SendMessageToGui(id + 1, size, bytes);
        return MP_OK;
    }

private:
    void ReadFactor()
    {
        IProtectedFile* file = nullptr;
        // Either a failure code or a null file leaves factor_ at 1.
        if (host_->OpenProtectedFile(u"mp_factor.txt", &file) != MP_OK || !file) {
            Note("%d no factor file", number_);
            return;
        }
        int32_t size = 0;
        file->GetSize(&size);
        char text[32] = {};
        // At most 31 of the 32 zeroed bytes are filled, which leaves atof its terminator. A file
        // holding "2.5" reads 3 bytes and gives factor 2.5.
        const int32_t whole = file->Read(text, size < 31 ? size : 31);
        char past = 0;
        // For a file of up to 31 bytes this asks for a byte past the end, to log how the host
        // answers that.
        const int32_t beyond = file->Read(&past, 1);
        file->Close();
        factor_ = static_cast<float>(std::atof(text));
        Note("%d factor file size %d read %d beyond %d factor %g", number_, size, whole, beyond, factor_);
    }

    // Fills samples from up to, not including, to. Without an output buffer it does nothing; a
    // gain module without an input buffer writes silence.
    void Run(int32_t from, int32_t to)
    {
        float* out = buffers_[kind_ == 0 ? G_OUT : V_OUT];
        const float* in = buffers_[G_IN];
        if (!out) return;
        for (int32_t s = from; s < to; ++s) {
            if (kind_ == 0)
                out[s] = in ? in[s] * gain_ * factor_ : 0.0f;
            else
                out[s] = 0.25f;
        }
    }

    // True when the module should sleep.
    bool Event(const MpEvent& e)
    {
        const uint8_t* data = EventData(&e);
        switch (e.type) {
        case MP_EVENT_PIN_SET:
            // Just a 4-byte value is taken as a float, copied because the bytes need not be
            // aligned.
            if (kind_ == 0 && e.parm1 == G_GAIN && e.parm2 == 4 && data) {
                std::memcpy(&gain_, data, 4);
                Note("%d gain %g at %d", number_, gain_, e.time);
                // Sent at the event's own time, so Level changes on the same sample as the gain.
                host_->SetPin(e.time, G_LEVEL, 4, &gain_);
            }
            return false;
        case MP_EVENT_PIN_STREAMING_START:
        case MP_EVENT_PIN_STREAMING_STOP: {
            const bool start = e.type == MP_EVENT_PIN_STREAMING_START;
            Note("%d pin %d %s at %d", number_, e.parm1, start ? "streams" : "static", e.time);
            if (kind_ == 0 && e.parm1 == G_IN) {
                host_->SetPinStreaming(e.time, G_OUT, start ? 1 : 0);
                // True on a stop makes Process put the module to sleep after the block; by then
                // the output has been marked static at the same sample.
                return !start;
            }
            return false;
        }
        case MP_EVENT_MIDI:
            // The size check keeps the copy within the three bytes below.
            if (kind_ == 0 && e.parm1 == G_MIDI_IN && data && e.parm2 >= 1 && e.parm2 <= 3) {
                uint8_t bytes[3] = {};
                std::memcpy(bytes, data, static_cast<size_t>(e.parm2));
                // The mask matches status 0x80 to 0x9F, note off and note on for any channel, so
                // pairs stay matched: note 60 becomes 72 in both. Other messages pass unchanged.
                if ((bytes[0] & 0xE0) == 0x80 && e.parm2 == 3) bytes[1] = static_cast<uint8_t>(bytes[1] + 12);
                Note("%d midi %02X at %d", number_, data[0], e.time);
                host_->SetPin(e.time, G_MIDI_OUT, e.parm2, bytes);
            }
            return false;
        default:
            Note("%d event %d at %d", number_, e.type, e.time);
            return false;
        }
    }

    IMpHost* host_;
    int kind_;  // 0 "MP Gain", 1 "MP Voice", 2 "MP Echo"
    int number_;
    // Null until SetBuffer is called, which Run checks for.
    float* buffers_[8] = {};
    float gain_ = 1.0f;
    float factor_ = 1.0f;
};

class Gui : public IMpUserInterface, public IMpGraphicsComposited, public Counted {
public:
    explicit Gui(IMpUnknown* host) : number_(++g_instances)
    {
        void* ui_host = nullptr;
        // A missing or refusing host is no error here: host_ stays null and the menu entry is left
        // out.
        if (host) host->QueryInterface(&IID_IMpUserInterfaceHost, &ui_host);
        host_ = static_cast<IMpUserInterfaceHost*>(ui_host);
        Note("%d gui made", number_);
    }
    ~Gui() override { Note("%d gui released", number_); }
    MP_COUNTED

    int32_t QueryInterface(const MpGuid* iid, void** object) override
    {
        *object = nullptr;
        // The casts matter: the two interfaces sit at different addresses inside the object, and a
        // void pointer cannot be adjusted later.
        if (GuidsEqual(*iid, IID_MP_GUI_PLUGIN) || GuidsEqual(*iid, IID_IMpUnknown))
            *object = static_cast<IMpUserInterface*>(this);
        else if (GuidsEqual(*iid, IID_MP_GRAPHICS_COMPOSITED))
            *object = static_cast<IMpGraphicsComposited*>(this);
        else
            return MP_NOSUPPORT;
        AddRefCount();
        return MP_OK;
    }

    // IMpUserInterface
    int32_t Open() override
    {
        Note("%d gui open", number_);
        return MP_OK;
    }
    int32_t SetPin(int32_t pin, int32_t voice, int32_t size, const void* bytes) override
    {
        // Values shorter than 4 bytes, or null, are logged as 0; longer ones by their first 4
        // bytes.
        float f = 0;
        if (size >= 4 && bytes) std::memcpy(&f, bytes, 4);
        Note("%d gui pin %d voice %d size %d float %g", number_, pin, voice, size, f);
        return MP_OK;
    }
    int32_t NotifyPin(int32_t pin, int32_t voice) override
    {
        Note("%d gui notify %d voice %d", number_, pin, voice);
        return MP_OK;
    }
    int32_t ReceiveMessageFromAudio(int32_t id, int32_t size, const void* bytes) override
    {
        const std::string text(static_cast<const char*>(bytes), static_cast<size_t>(size));
        Note("%d gui from audio %d size %d %s", number_, id, size, text.c_str());
        return MP_OK;
    }
    int32_t OnCreateContextMenu() override
    {
        // OnContextMenu logs the id it is given, so choosing this entry can be told by the 5.
        if (host_) host_->AddContextMenuItem(u"Reset", 5);
        return MP_OK;
    }
    int32_t OnContextMenu(int32_t id) override
    {
        Note("%d gui menu %d", number_, id);
        return MP_OK;
    }

    // IMpGraphicsComposited: nothing is drawn headless.
    int32_t Paint(intptr_t) override { return MP_OK; }
    int32_t Measure(int32_t, int32_t, MpSize* size) override
    {
        if (size) *size = {40, 20};
        return MP_OK;
    }
    int32_t Arrange(int32_t, int32_t, int32_t, int32_t) override { return MP_OK; }
    int32_t Close() override { return MP_OK; }
    int32_t OnLButtonDown(int32_t, int32_t, int32_t) override { return MP_OK; }
    int32_t OnMouseMove(int32_t, int32_t, int32_t) override { return MP_OK; }
    int32_t OnLButtonUp(int32_t, int32_t, int32_t) override { return MP_OK; }

private:
    IMpUserInterfaceHost* host_ = nullptr;  // not counted by the engine
    int number_;
};

class Factory : public IMpFactory, public Counted {
public:
    MP_COUNTED
    int32_t QueryInterface(const MpGuid* iid, void** object) override
    {
        *object = nullptr;
        const bool factory = GuidsEqual(*iid, IID_MP_FACTORY) && MP_FIXTURE_VARIANT != MP_VARIANT_NO_FACTORY;
        if (!factory && !GuidsEqual(*iid, IID_IMpUnknown)) return MP_NOSUPPORT;
        // Reports success while object stays null, and takes no reference since nothing is handed
        // out.
        if (MP_FIXTURE_VARIANT == MP_VARIANT_NULL_ANSWERS) return MP_OK;
        *object = static_cast<IMpFactory*>(this);
        AddRef();
        return MP_OK;
    }
    // object is cleared first, so each failure leaves null. An unknown id fails, as does a GUI
    // part for anything but "MP Gain".
    int32_t CreateInstance(const char16_t* id, int32_t kind, IMpUnknown* host, void** object) override
    {
        *object = nullptr;
        const int type = Is(id, u"MP Gain") ? 0 : Is(id, u"MP Voice") ? 1 : Is(id, u"MP Echo") ? 2 : -1;
        if (type < 0) return MP_FAIL;
        if (kind == MP_SUB_TYPE_GUI) {
            if (type != 0) return MP_FAIL;
            *object = static_cast<IMpUserInterface*>(new Gui(host));
            return MP_OK;
        }
        void* mp_host = nullptr;
        // Unlike the GUI part, processing calls its host without null checks, so creation fails
        // without one.
        if (!host || host->QueryInterface(&IID_IMpHost, &mp_host) != MP_OK || !mp_host) return MP_FAIL;
        *object = static_cast<IMpAudioPlugin*>(new Processing(static_cast<IMpHost*>(mp_host), type));
        return MP_OK;
    }
    int32_t GetSdkInformation(int32_t* version, int32_t max_chars, char16_t* text) override
    {
        *version = 30000;
        const char16_t name[] = u"fixture";
        for (int32_t i = 0; i < max_chars; ++i) {
            // The name has 7 letters, so index 7 writes the terminator and ends the loop.
            // max_chars must be at least 8 for the text to be terminated.
            text[i] = i < 7 ? name[i] : u'\0';
            if (!text[i]) break;
        }
        return MP_OK;
    }
};

}  // namespace

#if MP_FIXTURE_VARIANT != MP_VARIANT_NO_EXPORT
// Makes a new factory on each call, owned by the caller. The pointer is stored as IMpUnknown, so
// it must be read back as that type.
VNMP_EXPORT int32_t MP_GetFactory(void** factory)
{
    *factory = static_cast<IMpUnknown*>(static_cast<IMpFactory*>(new Factory()));
    return MP_OK;
}
#endif

VNMP_EXPORT const char* fixture_log()
{
    // Each thread gets its own copy, so the returned pointer survives later notes and clears,
    // until the same thread calls again.
    thread_local std::string copy;
    std::lock_guard<std::mutex> lock(g_log_mutex);
    copy = g_log;
    return copy.c_str();
}

VNMP_EXPORT void fixture_clear()
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log.clear();
}
