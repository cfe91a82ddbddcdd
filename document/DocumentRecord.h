#pragma once

// The document-level record of a project archive: the file version, the
// project-wide texts and flags, the embedded files and the skin list, in
// front of the root container. Load gates every row on the file version;
// store writes the record at CURRENT_FILE_VERSION (the packing tool and the
// tests make projects with it).

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <vector>

class CContainer;
class Module_Info;
class ProjectSkins;

// What the record carries for the document. Defaults are those of a
// document that has read no project.
// Bits of a project's plug-in flags; other bits have no effect.
enum ProjectPluginFlags : int32_t {
    PROJECT_IS_SYNTH = 0x1,         // the plug-in reports itself as a synth
    PROJECT_STEREO_OUTPUTS = 0x2,   // output pins report stereo pairs
    PROJECT_SENDS_TIME_INFO = 0x8,  // answers canDo "sendVstTimeInfo"
};

struct DocumentSettings {
    CString projectName;
    bool optionA = false;
    bool optionB = false;
    CString uniqueId;  // four characters, the plug-in's unique ID
    CString textC;
    bool optionC = false;
    CString aboutText;
    bool canMono = false;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    int32_t pluginFlags = 0;  // ProjectPluginFlags
    int32_t programCount = 64;
    CString vendorText;
    CString textD;
    CString productText;
    uint8_t spareByte = 0;  // the byte of version 95273 and later, filled by a read and restored
};

// Reads the rows between the file version and the root container.
// importing = true reads over the name, options A and B and texts C, D and
// product without keeping them. The embedded files are appended to
// embeddedFiles (owned by the caller's list). Archive errors propagate.
void ReadDocumentHeader(CArchive& ar, int32_t version, bool importing, DocumentSettings& settings,
                        CObList& embeddedFiles);

// Writes the same rows at CURRENT_FILE_VERSION (after the version itself).
// embeddedFiles holds imbedded_file objects; skins (may be null: none) is
// the skin list the project carries.
void WriteDocumentHeader(CArchive& ar, const DocumentSettings& settings, const CObList& embeddedFiles,
                         ProjectSkins* skins = nullptr);

// A whole project at CURRENT_FILE_VERSION: version, header rows, the root
// container's object graph, then the module type records (project-defined
// types; built-in ones need none) and the null object that ends them.
void WriteProjectArchive(CArchive& ar, const DocumentSettings& settings, const CObList& embeddedFiles,
                         const CContainer* root, const std::vector<const Module_Info*>& types = {},
                         ProjectSkins* skins = nullptr);
