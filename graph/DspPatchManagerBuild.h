#pragma once
// Building the audio side of a container's patch memory while its processing
// graph is built (GUI thread, engine stopped): the audio-side manager with
// the GUI manager's program, channel and voice mode, and one filled twin per
// GUI parameter that has one.
#include <memory>

class CPatchManager;
class PatchParameter_base;
class dsp_patch_manager;
class dsp_patch_parameter_base;
class ug_base;
class ug_container;

// The manager for the audio container, owned by the caller (the container).
// A parameter that follows a module output (an indicator's reading) gets the
// container's parameter watcher, made on first need, so that its changes
// reach the GUI; automator_out (not owned, may be null) is the module the
// watcher's MIDI is ordered before.
std::unique_ptr<dsp_patch_manager> CreateDspPatchManager(CPatchManager& gui, ug_container* audio_container,
                                                         ug_base* automator_out = nullptr);

// Fills a twin from its GUI parameter: handle, rows and values (not for
// output parameters, whose module makes the values), metadata, SysEx text,
// AutomationId, owning module, then binds it to the module pin or to the
// plugs collected while the graph was built.
void InitDspTwin(PatchParameter_base& parameter, dsp_patch_parameter_base& twin);
