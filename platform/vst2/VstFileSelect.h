#pragma once
// The file-selector records of audioMasterOpenFileSelector, in the native
// LP64 layout (32-bit offsets in the comments).

#include <cstddef>
#include <cstdint>

enum VstFileSelectCommand : int32_t {
    kVstFileLoad = 0,
    kVstFileSave,
    kVstMultipleFilesLoad,
    kVstDirectorySelect,
};

struct VstFileType {
    char name[128];
    char macType[8];
    char dosType[8];  // the extension without its dot, e.g. "wav"
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];
};
static_assert(sizeof(VstFileType) == 408);

struct VstFileSelect {
    int32_t command;             // 0: VstFileSelectCommand
    int32_t type;                // 4
    int32_t macCreator;          // 8
    int32_t nbFileTypes;         // 12
    VstFileType* fileTypes;      // 16
    char title[1024];            // 20
    char* initialPath;           // 1044
    char* returnPath;            // 1048: the plug-in's buffer, or null
    int32_t sizeReturnPath;      // 1052: bytes at returnPath
    char** returnMultiplePaths;  // 1056
    int32_t nbReturnPath;        // 1060: paths chosen
    intptr_t reserved;           // 1064
    char future[116];            // 1068
};
static_assert(offsetof(VstFileSelect, fileTypes) == 16);
static_assert(offsetof(VstFileSelect, initialPath) == 1048);
static_assert(offsetof(VstFileSelect, returnPath) == 1056);
static_assert(offsetof(VstFileSelect, sizeReturnPath) == 1064);
static_assert(offsetof(VstFileSelect, nbReturnPath) == 1080);
