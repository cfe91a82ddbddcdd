/*
 * Defines one constant record for each listed engine class, pairing a type text, a name constant,
 * a menu group and flags with the class's CreateInstance function. The records are inline
 * constexpr, so every source file that includes them shares a single object per record, and their
 * values are ready before any start-up code runs. Nothing is registered or created here. The
 * engine headers are needed because each record takes the address of a factory function.
 */
#pragma once
// Registration records of the module classes that live in the engine: the
// engine below the registry knows no records, so theirs are kept here.
#include "engine/ug_adder2.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_container.h"
#include "engine/ug_control_plugs.h"
#include "engine/ug_io_mod.h"
#include "engine/ug_midi_to_cv.h"
#include "engine/ug_soundcard.h"
#include "engine/ug_voice_monitor.h"
#include "engine/ug_voice_mute.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "registry/ModuleTypeRecord.h"

// Shares NAME_ADDER with the MIDI adder below, so the name constant does not tell the two apart;
// the quoted text and the factory do.
inline constexpr ModuleTypeRecord kFloatAdderType{u"Float Adder2", NAME_ADDER, GROUP_HIDDEN, MI_UNUSED_BIT3,
                                                  &ug_adder2::CreateInstance};
inline constexpr ModuleTypeRecord kMidiAdderType{u"MIDI Adder2", NAME_ADDER, GROUP_HIDDEN, MI_UNUSED_BIT3,
                                                 &ug_adder_midi::CreateInstance};
inline constexpr ModuleTypeRecord kControlPlugsType{u"Control Plugs", NAME_CONTROL_PLUGS, GROUP_HIDDEN,
                                                    MI_STRUCTURE_VIEW, &ug_control_plugs::CreateInstance};
// The only record here in GROUP_NONE; the others are either hidden or placed in a MIDI or audio
// group.
inline constexpr ModuleTypeRecord kIoModType{u"IO Mod", NAME_IO_MOD, GROUP_NONE,
                                             MI_CONTAINER_BIT1 | MI_IO_MODULE | MI_STRUCTURE_VIEW,
                                             &ug_io_mod::CreateInstance};
// Combines three flags with a bitwise or, so one can be added or dropped without touching the
// others.
inline constexpr ModuleTypeRecord kMidiToCvType{u"Midi to CV", NAME_MIDI_TO_CV, GROUP_MIDI,
                                                MI_NOTE_SOURCE | MI_OWN_CONTAINER | MI_STRUCTURE_VIEW,
                                                &ug_midi_to_cv::CreateInstance};
// Input and output are two classes with a record each, so neither record has to carry a direction.
inline constexpr ModuleTypeRecord kSoundInType{u"Sound In", NAME_SOUND_IN, GROUP_AUDIO_IO, MI_STRUCTURE_VIEW,
                                               &ug_soundcard_in::CreateInstance};
inline constexpr ModuleTypeRecord kSoundOutType{u"Sound Out", NAME_SOUND_OUT, GROUP_AUDIO_IO, MI_STRUCTURE_VIEW,
                                                &ug_soundcard_out::CreateInstance};
inline constexpr ModuleTypeRecord kVoiceMonitorType{u"VoiceMonitor", NAME_NONE, GROUP_HIDDEN, MI_UNUSED_BIT3,
                                                    &ug_voice_monitor::CreateInstance};
// Put by the engine between per-voice outputs and the shared modules they
// feed while voices are built; never shown in a menu.
inline constexpr ModuleTypeRecord kVoiceMuteType{u"VN Voice Mute", NAME_NONE, GROUP_HIDDEN, MI_UNUSED_BIT3,
                                                 &ug_voice_mute::CreateInstance};
// Hidden like the voice records, but with a name constant of its own where those use NAME_NONE.
inline constexpr ModuleTypeRecord kVstInputType{u"VST Input", NAME_VST_INPUT, GROUP_HIDDEN, MI_UNUSED_BIT3,
                                                &ug_vst_in::CreateInstance};
inline constexpr ModuleTypeRecord kVstOutputType{u"VST Output", NAME_VST_OUTPUT, GROUP_HIDDEN, MI_UNUSED_BIT3,
                                                 &ug_vst_out::CreateInstance};
