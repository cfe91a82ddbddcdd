#pragma once
// The five program parameters a hosted-plug-in module offers its GUI
// clients beside the plug-in's own: the current program, its name, the list
// of names, the MIDI channel (always 0) and the program-file commands.
// Private, never automated. GUI thread.
#include <cstdint>

#include "parameters/IGuiHostParameter.h"
#include "platform/text/CString.h"

class Ctl_VST_Plugin;

class VstHostParameter final : public IGuiHostParameter {
public:
    enum Handle : int32_t {
        kProgram = 10000,
        kProgramName,
        kProgramNamesList,
        kMidiChannelIn,
        kPatchCommands,
        kEnd,
    };
    // The commands of "PatchCommands", value 1 first (string resource 143).
    static constexpr char16_t kPatchCommandList[] = u"Load Bank=1,Save Bank,Load Inst,Save Inst";

    VstHostParameter(Ctl_VST_Plugin* owner, int32_t handle) : owner_(owner), handle_(handle) {}
    VstHostParameter(const VstHostParameter&) = delete;
    VstHostParameter& operator=(const VstHostParameter&) = delete;

    int32_t Release() override { return 0; }
    int32_t IsAutomatable(bool& automatable) override;
    int32_t IsPolyphonic(bool& polyphonic) override;
    int32_t IsReserved(bool& answer) override;
    int32_t IsPrivate(bool& isPrivate) override;
    int32_t GetHandle(int32_t& handle) override;
    int32_t GetFieldType(int32_t field, int32_t& datatype) override;
    // The handle decides, not the field: a program number, a program name
    // or a program-file command; the clients hear of it from the module.
    int32_t SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size) override;
    int32_t GetFieldSize(int32_t field, int32_t voice, int32_t& size) override;
    int32_t GetFieldRaw(int32_t field, int32_t voice, void*& data, int32_t& size) override;

    // "Program", "ProgramName", ...
    CString GetName() const;

private:
    Ctl_VST_Plugin* owner_;  // not owned
    int32_t handle_;
};
