#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "modules/utility/CommandLauncher.h"
#include "registry/ModuleTypeRecord.h"

// "OS Command": each time "Trigger in" rises above 3.33 V (after falling
// below 1.67 V), the command line on "Command" is started. The audio thread
// only hands the text to a launcher thread, which starts the program with
// its arguments (split by the Windows rules, no shell) in the plug-in's
// folder and reports what cannot be started.
class ug_system_command : public ug_module<ug_system_command> {
public:
    enum Pin { PN_TRIGGER_IN, PN_COMMAND, PN_COUNT };
    static constexpr const char* kClassName = "ug_system_command";
    static constexpr auto Pins()
    {
        using M = ug_system_command;
        return std::array{
            AudioIn<M>(PN_TRIGGER_IN, u"Trigger in", &M::in_, u"0", IO_AUDIO_NONLINEAR,
                       u"Whenever this input exceeds 3.33 Volts, the DOS command is executed."),
            ModulePin<M>{PN_COMMAND,
                         {.name = u"Command", .datatype = DT_TEXT, .notes = u"The DOS command to execute."},
                         &M::command_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"OS Command", NAME_OS_COMMAND, GROUP_SPECIAL, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    // Room for a command line, so that a new text on the audio thread does
    // not allocate.
    static constexpr size_t kCommandReserve = 1024;

    ug_system_command();
    ~ug_system_command() override;

    void Open() override;
    void Close() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // Null before open.
    const CommandLauncher* Launcher() const noexcept { return launcher_.get(); }
    // Where the commands run: the folder of the plug-in library.
    static std::filesystem::path WorkingFolder();

private:
    void SubProcess(int offset, int count) noexcept;
    void CheckTrigger(float sample) noexcept;

    float* in_ = nullptr;
    bool level_ = false;
    int input_state_ = ST_STOP;
    std::u16string command_;
    std::unique_ptr<CommandLauncher> launcher_;
};

static_assert(PinTableIsValid(ug_system_command::Pins(), ug_system_command::PN_COUNT));
