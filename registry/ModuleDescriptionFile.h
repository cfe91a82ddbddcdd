#pragma once
// A second-generation library's description document: UTF-8 text holding a
// "PluginList" element (or one "Module" element) whose "Module" elements
// each describe one module type:
//
//   <PluginList>
//     <Module id="My Gain" name="Gain" category="Effects" graphicsApi="none">
//       <Parameters> <Parameter id="0" name="Gain" datatype="float" default="1"/> </Parameters>
//       <Audio> <Pin id="0" name="In" datatype="float" rate="audio"/> ... </Audio>
//       <GUI> <Pin id="0" name="Gain" datatype="float" parameterId="0"/> </GUI>
//     </Module>
//   </PluginList>
//
// The tools read it; nothing reads one while a project loads or plays.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/CString.h"

class Module_Info3;

struct ModuleDescriptions {
    std::vector<std::unique_ptr<Module_Info3>> types;
    // Why the document gave no types (empty when it did).
    std::u16string error;
};

// Problems inside a module element are shown in message boxes as they are
// met and reading goes on; a document that does not parse gives no types.
ModuleDescriptions ReadModuleDescriptions(const CString& library_file, std::string_view utf8);
