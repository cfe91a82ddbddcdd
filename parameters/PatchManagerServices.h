#pragma once
// What a patch manager needs of the world outside patch memory: the
// document's handle map, the container's audio side, the plug-in object and
// the module tree. The owning container supplies it; tests supply their own.
// GUI thread only.

#include <cstdint>
#include <string>

class CUG;
class PatchParameter_base;
class UniqueSnowflakeMap;
class interThreadQue;

// Where a change of a patch parameter came from: the host's own call (which
// must not be reported back to it as automation) or anything else.
enum class ParameterChangeOrigin { PATCH, HOST };

class PatchManagerServices {
public:
    virtual ~PatchManagerServices() = default;

    // The document's handle map (never null).
    virtual UniqueSnowflakeMap& GetHandleMap() = 0;
    // The GUI-to-audio queue while the container has a processing object;
    // null otherwise (then nothing is sent).
    virtual interThreadQue* GetDspQueue() = 0;
    // The container's handle (target of "setp", "setc", "mono").
    virtual int32_t GetContainerHandle() = 0;

    // The plug-in object: program count, current program, host display
    // refresh (host opcode 42), exported host parameter change (reported to
    // the host as automation unless parameter->IsQuietToHost()).
    virtual int32_t GetNumPrograms() = 0;
    // The programs the host can choose: what the names list offers. Patch
    // memory keeps GetNumPrograms() programs; a plug-in may show fewer.
    virtual int32_t GetHostProgramCount() { return GetNumPrograms(); }
    virtual void SetPluginCurrentProgram(int32_t /*program*/) {}
    virtual void RequestHostRefresh() {}
    virtual void OnPatchParameterChanged(PatchParameter_base* /*parameter*/, int32_t /*hostIndex*/,
                                         float /*normalized*/, ParameterChangeOrigin /*origin*/)
    {}

    // The container: its program list changed; run a patch command
    // (1 copy, 2 load program, 3 save program, 4 load bank, 5 save bank).
    virtual void OnProgramsChanged() {}
    virtual void DoPatchCommand(int32_t /*command*/) {}

    // The module tree. A module answers for the container holding it and
    // every container enclosing that one.
    virtual bool IgnoresProgramChange(CUG* module) = 0;
    virtual std::u16string GetModulePath(CUG* module) = 0;
    // True when the module, or a container enclosing it, has that handle.
    virtual bool IsWithin(CUG* module, int32_t handle) = 0;
    // Registry kind of the module's type: 0 built-in, 1 first-generation
    // plug-in module, 2 second-generation.
    virtual int32_t GetPluginKind(CUG* module) = 0;
};
