#pragma once
#include <cstdint>

#include <memory>

class CFile;
class CString;
class HostParameterQueue;
class LookupTableRegistry;
struct VstTimeInfo;
class interThreadQue;
class ug_vst_in;
class ug_vst_out;

// The calls the engine makes on the application object and on the plug-in
// object. The plug-in implements it; tests use the headless host of testkit/.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // Application object: the sample rate the engine was built for (Hz).
    virtual float GetSampleRate() const = 0;
    // Application object: its audio-to-GUI message queue (written on the
    // audio thread, read in the GUI thread's idle work).
    virtual interThreadQue& GetDspToGuiQueue() = 0;
    // Application object: the shared named lookup tables of this instance.
    virtual LookupTableRegistry& GetLookupTables() = 0;

    // Application object: a file name completed with the default extension
    // when it has none and placed in the plug-in's data folder when it has no
    // folder of its own (GUI thread). The base only completes the extension.
    virtual CString ResolveFilename(const CString& name, const CString& default_extension);
    // Application object: a file to read, named as ResolveFilename names it
    // or, when no such file exists, a file the project carries under the
    // bare name (case-insensitive); null when neither. Any thread but the
    // audio thread (the project's files do not change while the engine runs).
    // The base opens the resolved name on disk only.
    virtual std::unique_ptr<CFile> OpenReadFile(const CString& name, const CString& default_extension);

    // Application object: the project's vendor text (module libraries ask
    // for it). GUI thread; the base has none.
    virtual CString GetVendorText();

    // Application object: host parameter changes waiting for the next block,
    // or null (any thread may push; the audio master drains it).
    virtual HostParameterQueue* GetHostParameterQueue() { return nullptr; }

    // Plug-in object: records of its audio and MIDI input and output modules
    // (set on open, cleared with null on close; GUI thread, engine stopped).
    virtual void SetInputModule(ug_vst_in* module) = 0;
    virtual void SetOutputModule(ug_vst_out* module) = 0;
    // True when the host called the replacing process entry (audio thread).
    virtual bool IsReplacing() const = 0;
    // The host's time information for the request flags, or null when the
    // host gives none (audio thread). Valid until the next call.
    virtual const VstTimeInfo* GetHostTimeInfo(int32_t filter) = 0;
    // Passes a request to the host callback unchanged (audio thread).
    virtual intptr_t CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt) = 0;
};
