#pragma once
// Opcodes of the VST 2 dispatcher (host to plug-in) and of the host
// callback (plug-in to host), in their published order. Names marked
// "old" belong to interface versions before 2.4; they keep their numbers.

#include <cstdint>

enum AEffectOpcodes : int32_t {
    effOpen = 0,
    effClose,       // the plug-in deletes itself
    effSetProgram,  // value: program
    effGetProgram,
    effSetProgramName,   // ptr: char[kVstMaxProgNameLen]
    effGetProgramName,   // ptr: char[kVstMaxProgNameLen]
    effGetParamLabel,    // index, ptr: char[kVstMaxParamStrLen]
    effGetParamDisplay,  // index, ptr: char[kVstMaxParamStrLen]
    effGetParamName,     // index, ptr: char[kVstMaxParamStrLen]
    effGetVu,            // old
    effSetSampleRate,    // opt: rate
    effSetBlockSize,     // value: frames
    effMainsChanged,     // value: 0 suspend, 1 resume
    effEditGetRect,      // ptr: ERect**
    effEditOpen,         // ptr: system window
    effEditClose,
    effEditDraw,   // old
    effEditMouse,  // old
    effEditKey,    // old
    effEditIdle,
    effEditTop,                  // old
    effEditSleep,                // old
    effIdentify,                 // old
    effGetChunk,                 // index: 1 program, 0 bank; ptr: void**; answers the size
    effSetChunk,                 // index as above, value: size, ptr: data
    effProcessEvents,            // ptr: VstEvents*
    effCanBeAutomated,           // index
    effString2Parameter,         // index, ptr: text
    effGetNumProgramCategories,  // old
    effGetProgramNameIndexed,    // index: program, value: category, ptr: char[kVstMaxProgNameLen]
    effCopyProgram,              // old; index: destination
    effConnectInput,             // old
    effConnectOutput,            // old
    effGetInputProperties,       // index, ptr: VstPinProperties*
    effGetOutputProperties,      // index, ptr: VstPinProperties*
    effGetPlugCategory,
    effGetCurrentPosition,    // old
    effGetDestinationBuffer,  // old
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,      // value: input VstSpeakerArrangement*, ptr: output
    effSetBlockSizeAndSampleRate,  // old
    effSetBypass,                  // value: 1 bypass
    effGetEffectName,              // ptr: char[kVstMaxEffectNameLen]
    effGetErrorText,               // old
    effGetVendorString,            // ptr: char[kVstMaxVendorStrLen]
    effGetProductString,           // ptr: char[kVstMaxProductStrLen]
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,  // ptr: text; answers 1 yes, -1 no, 0 don't know
    effGetTailSize,
    effIdle,                    // old
    effGetIcon,                 // old
    effSetViewPosition,         // old
    effGetParameterProperties,  // index, ptr: VstParameterProperties*
    effKeysRequired,            // old
    effGetVstVersion,
    effEditKeyDown,  // index: character, value: virtual key, opt: modifiers
    effEditKeyUp,
    effSetEditKnobMode,  // value: mode
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,  // value: VstSpeakerArrangement** input, ptr: ** output
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,     // ptr: VstPatchChunkInfo*
    effBeginLoadProgram,  // ptr: VstPatchChunkInfo*
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,
};
static_assert(effIdle == 53 && effGetVstVersion == 58 && effBeginLoadProgram == 76);

enum AudioMasterOpcodes : int32_t {
    audioMasterAutomate = 0,  // index: parameter, opt: value
    audioMasterVersion,       // answers the host's VST version, e.g. 2400
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,                 // old
    audioMasterReserved5,                    // unused
    audioMasterWantMidi,                     // old
    audioMasterGetTime,                      // value: VstTimeInfoFlags wanted; answers VstTimeInfo*
    audioMasterProcessEvents,                // ptr: VstEvents*
    audioMasterSetTime,                      // old
    audioMasterTempoAt,                      // old
    audioMasterGetNumAutomatableParameters,  // old
    audioMasterGetParameterQuantization,     // old
    audioMasterIOChanged,
    audioMasterNeedIdle,    // old
    audioMasterSizeWindow,  // index: width, value: height
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,          // old
    audioMasterGetNextPlug,              // old
    audioMasterWillReplaceOrAccumulate,  // old
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,          // old
    audioMasterGetOutputSpeakerArrangement,  // old
    audioMasterGetVendorString,              // ptr: char[kVstMaxVendorStrLen]
    audioMasterGetProductString,             // ptr: char[kVstMaxProductStrLen]
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,  // old
    audioMasterCanDo,    // ptr: text
    audioMasterGetLanguage,
    audioMasterOpenWindow,   // old
    audioMasterCloseWindow,  // old
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,  // index: parameter
    audioMasterEndEdit,    // index: parameter
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,                    // old
    audioMasterGetChunkFile,                // old
    audioMasterGetInputSpeakerArrangement,  // old
};
static_assert(audioMasterNeedIdle == 14 && audioMasterGetChunkFile == 48);

// Identifier answered to the old effIdentify.
constexpr int32_t kVstIdentifyAnswer = ('N' << 24) | ('v' << 16) | ('E' << 8) | 'f';

// Languages answered to audioMasterGetLanguage.
enum VstHostLanguage : int32_t {
    kVstLangEnglish = 1,
    kVstLangGerman,
    kVstLangFrench,
    kVstLangItalian,
    kVstLangSpanish,
    kVstLangJapanese,
};

// Answers of audioMasterGetCurrentProcessLevel.
enum VstProcessLevels : int32_t {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline,
};
