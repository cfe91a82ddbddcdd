#pragma once
// A level effect as a full project document: each audio input passes through
// a "Level Adj" to its output, every stage's level comes from one "Slider"
// whose patch value is the exported host parameter, and MIDI goes from the
// input to the output. With a "VN Patch Automator" the patch has patch
// memory and the programs below. Its defaults are the level test project
// (tests/data/projects/level.json, which tests/tools holds to play the
// same); tests that vary the project build it here. Test use.
#include <cstdint>
#include <vector>

#include "document/DocumentRecord.h"
#include "platform/text/CString.h"

struct LevelProgram {
    CString name;
    float level = 1.0f;  // normalised 0 to 1 (the slider's 0 to 10 V)
};

struct LevelProject {
    CString title = CString(u"VN Level");
    CString uniqueId = CString(u"VnLv");
    CString vendor;
    CString product = CString(u"vn_vst");
    CString parameterName = CString(u"Level");
    int32_t pluginFlags = PROJECT_STEREO_OUTPUTS;
    bool canMono = false;
    int32_t channels = 2;
    bool midiThrough = true;  // needs patchAutomator (MIDI comes in on its pin)
    bool patchAutomator = true;
    // The automator as a plain document module (class "CUG"), as projects
    // stored it before its type made panel-side documents.
    bool automatorAsPlainModule = false;
    int32_t editorWidth = 0;  // the editor window's size (pixels)
    int32_t editorHeight = 0;
    std::vector<LevelProgram> programs{
        {CString(u"Half"), 0.5f}, {CString(u"Unity"), 1.0f}, {CString(u"Quarter"), 0.25f}, {CString(u"Mute"), 0.0f}};

    // The whole project archive as vnpack embeds it (not scrambled).
    // Throws when a module type it needs is not registered.
    std::vector<uint8_t> Store() const;
};
