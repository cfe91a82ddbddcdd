/*
 * Writes module types as plain text, one block per type with an empty line after it, and picks
 * from a registry the types that come from one library file. The picked list can be handed
 * straight to the writer. Both work on types they do not own and change nothing in them; parts
 * that a type leaves empty are left out of its block.
 */
#include "ModuleListing.h"

#include <vector>

#include "PinWords.h"
#include "platform/win/StoredPath.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "registry/Module_Info_Plugin.h"

namespace vnproject {

namespace {

std::string Quoted(const CString& text)
{
    std::string out(1, '"');
    out += text.ToUtf8();
    out += '"';
    return out;
}

// What a description author needs to know of a pin beyond its type.
std::string Traits(const InterfaceObject& pin, bool gui)
{
    // The flags are independent, so a pin can collect several words; they appear in the order of
    // these tests.
    std::vector<const char*> words;
    if (gui) words.push_back("panel");
    if (pin.Flags() & IO_AUTO_DUPLICATE) words.push_back("spare: wiring it makes a copy");
    if (pin.Flags() & IO_CONTAINER_IO) words.push_back("boundary");
    if (pin.Flags() & IO_PATCH_STORE) words.push_back("patch memory");
    if (pin.Flags() & IO_POLYPHONIC) words.push_back("per voice");
    if (pin.Flags() & IO_PRIVATE) words.push_back("hidden");
    std::string out;
    for (const char* w : words) out += std::string(out.empty() ? "" : ", ") + w;
    return out;
}

// Gives lines such as: pin "Level": in float, default "0.5" (per voice). The metadata holds the
// choices of an enumeration pin and is shown as a range for other data types.
void ListPin(const InterfaceObject& pin, bool gui, std::string& out)
{
    out += "  pin " + Quoted(pin.Name()) + ": " + DirectionName(pin.Direction()) + " " + DatatypeName(pin.Datatype());
    if (!pin.Default().IsEmpty()) out += ", default " + Quoted(pin.Default());
    if (!pin.Metadata().IsEmpty())
        out += std::string(pin.Datatype() == DT_ENUM ? ", choices " : ", range ") + Quoted(pin.Metadata());
    if (const std::string traits = Traits(pin, gui); !traits.empty()) out += " (" + traits + ")";
    out += "\n";
}

}  // namespace

std::string ListModuleTypes(const std::vector<const Module_Info*>& types)
{
    std::string out;
    for (const Module_Info* type : types) {
        out += "module " + Quoted(type->GetId()) + "\n";
        // Most built-in types have neither a name nor a group.
        if (const CString name = type->GetName(); !name.IsEmpty()) out += "  name: " + name.ToUtf8() + "\n";
        if (const CString group = type->GetGroupName(); !group.IsEmpty()) out += "  group: " + group.ToUtf8() + "\n";
        if (const CString about = type->GetAboutText(); !about.IsEmpty()) out += "  about: " + about.ToUtf8() + "\n";
        if (const auto* plugin = dynamic_cast<const Module_Info_Plugin*>(type))
            out += "  library: " + plugin->GetFileName().ToUtf8() + "\n";
        // Panel pins come first, and the flag passed here is what marks them as such in the line.
        for (const auto& [key, pin] : type->GuiPins()) ListPin(*pin, true, out);
        for (const auto& [key, pin] : type->DspPins()) ListPin(*pin, false, out);
        for (const auto& [id, parameter] : type->Parameters()) {
            out += "  parameter " + Quoted(parameter->name) + ": " + DatatypeName(parameter->datatype);
            if (!parameter->defaultText.IsEmpty()) out += ", default " + Quoted(parameter->defaultText);
            if (!parameter->enumList.IsEmpty()) out += ", choices " + Quoted(parameter->enumList);
            out += "\n";
        }
        out += "\n";
    }
    return out;
}

std::vector<const Module_Info*> LibraryTypes(const ModuleRegistry& registry, const std::filesystem::path& file)
{
    // RegisterCarriedFile forms its path by the same two steps, which lets the two be compared as
    // text. Making a path absolute does not resolve links or "..", so another spelling of the same
    // file does not match.
    const CString path(vn::win::FromOsPath(std::filesystem::absolute(file)));
    std::vector<const Module_Info*> types;
    for (const Module_Info* type : registry.Entries())
        if (const auto* plugin = dynamic_cast<const Module_Info_Plugin*>(type); plugin && plugin->GetFileName() == path)
            types.push_back(type);
    return types;
}

}  // namespace vnproject
