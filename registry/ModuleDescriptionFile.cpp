/*
 * Turns a description document into module type records. The text becomes UTF-16, is parsed into a
 * node tree, and each module element found at or just below the root gives one record, filled
 * first with its parameters and then with its audio and GUI sections. A failure before that stage
 * returns early with the error text set and no types.
 */
#include "registry/ModuleDescriptionFile.h"

#include "registry/Module_Info3.h"
#include "registry/XmlNode.h"

namespace {

std::u16string Position(const std::u16string& text, const char16_t* at)
{
    int line = 1, column = 1;
    for (const char16_t* p = text.c_str(); p < at && *p; ++p) {
        if (*p == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return u" (line " + CString::FromUtf8(std::to_string(line)).str() + u", column " +
           CString::FromUtf8(std::to_string(column)).str() + u")";
}

}  // namespace

ModuleDescriptions ReadModuleDescriptions(const CString& library_file, std::string_view utf8)
{
    ModuleDescriptions out;
    // The system code page of descriptions is UTF-8; the reader takes UTF-16.
    const std::u16string text = CString::FromUtf8(utf8).str();
    auto document = XmlNode::MakeDocument();
    XmlParseInfo parse = XmlDefaultParseInfo();
    if (!document->LoadDocument(text.c_str(), &parse)) {
        out.error =
            parse.error_occurred
                ? parse.error_text + (parse.error_position ? Position(text, parse.error_position) : std::u16string())
                : u"the text ends before its element is complete";
        return out;
    }
    const XmlNode* root = document->FirstElementChild();
    std::vector<const XmlNode*> modules;
    if (root && root->name == u"Module") {
        modules.push_back(root);
    } else if (root && root->name == u"PluginList") {
        // With another root name, or no root at all, the list stays empty and the check below
        // reports it.
        for (const XmlNode* m : root->GetChildrenByName(u"Module")) modules.push_back(m);
    }
    if (modules.empty()) {
        out.error = u"it holds no \"Module\" element";
        return out;
    }
    for (const XmlNode* module : modules) {
        auto type = std::make_unique<Module_Info3>(library_file, *module);
        type->ReadParameters(module->GetChildrenByName(u"Parameters"));
        if (const XmlNode* audio = module->FindChild(u"Audio")) type->ReadSection(*audio, false);
        if (const XmlNode* gui = module->FindChild(u"GUI")) type->ReadSection(*gui, true);
        out.types.push_back(std::move(type));
    }
    return out;
}
