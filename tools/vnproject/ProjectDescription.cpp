/*
 * Builds a project archive from a parsed JSON description. A run goes in a fixed order: settings,
 * document and root container, carried files, the patch with its modules and wires, parameters,
 * programs, skins, and last the archive; each step uses what earlier ones made. Modules live in
 * the document tree, while a parallel tree of nodes keeps the names that wires and paths use. A
 * fault throws an exception that carries its position, so no archive comes back. Module types and
 * files are registered in the registry of the process and are not taken back after a run.
 */
#include "ProjectDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "PinWords.h"
#include "SkinDescription.h"
#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "document/Ctl_VST_Plugin.h"
#include "document/DocRect.h"
#include "document/DocumentCodes.h"
#include "document/DocumentRecord.h"
#include "document/EnumList.h"
#include "document/FourCharCodeText.h"
#include "document/it_doc_ob.h"
#include "gui/SkinList.h"
#include "parameters/CPatchManager.h"
#include "parameters/ParameterField.h"
#include "parameters/PatchParameter_base.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CObList.h"
#include "platform/win/Files.h"
#include "platform/win/StoredPath.h"
#include "registry/IPlug.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleDescriptionFile.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"
#include "registry/Module_Info3.h"
#include "registry/Module_Info_Plugin.h"
#include "registry/imbedded_file.h"

namespace vnproject {

// Plain text that no code reads back: the keys, defaults and limits are enforced further down, so
// a change to one has to be made in both places.
const char* const kDescriptionHelp = R"(A description is one JSON object:

  "settings": {                    what the plug-in reports to the host
    "name": TEXT,                  project name (required)
    "id": "ABCD",                  unique ID, four ASCII characters (required)
    "vendor": TEXT, "product": TEXT, "about": TEXT,
    "kind": "effect" | "synth",    (default "effect")
    "canMono": BOOL,               (default false)
    "stereoOutputs": BOOL,         outputs are reported as stereo pairs
    "hostTime": BOOL,              asks the host for time information
    "programCount": N,             1 to 128 (default: the number of programs)
    "editor": [WIDTH, HEIGHT]      (default [0, 0])
  },
  "patch": CONTAINER,              what the plug-in plays; its title (default:
                                   the project name) is the plug-in's name
  "parameters": [ {                patch parameters as the host sees them
    "module": PATH,                the module: its name, or names through
                                   containers ("Voice/Cutoff")
    "parameter": NAME,             which one, when the module has several
    "name": TEXT,                  the name the host shows
    "range": [MIN, MAX],           what the host's 0 to 1 covers (number
                                   parameters; the host displays the value)
    "private": BOOL                true: not shown to the host
  }, ... ],                        the host lists them sorted by name
  "programs": [ {                  program 0 first; needs patch memory: a
    "name": TEXT,                  "VN Patch Automator" in the patch
    "values": { PATH: VALUE, ... } values in the parameter's own units (volts
  }, ... ],                        for a slider, a choice's name or number);
                                   PATH may end in ".PARAMETER"
  "files": [ FILE | {"path": FILE, "name": STORED NAME,
                     "description": XML}, ... ]
                                   files the project carries, relative to the
                                   description; stored under their file name.
                                   Module libraries (.vnm, .vnp) are loaded
                                   here too, so the patch may use their types;
                                   a second-generation library names its XML
                                   module description, whose types the
                                   project then carries; VST 2 plug-ins
                                   (.so) for "VST Plugin" modules are loaded
                                   here too
  "skins": [ SKIN, ... ]           images and text styles (see below)

A module (a container is a module of type "Container"):
  {
    "type": ID,                    module type ID (vnproject --modules; a
                                   library's types by their unique ID:
                                   vnproject --modules DESCRIPTION)
    "title": TEXT,                 (default: the type's name)
    "ref": NAME,                   the name wires and paths use (default: the
                                   title); unique within its container
    "pins": { PIN: VALUE, ... },   values of inputs; pins that duplicate
                                   (spares) take a list, one value per copy
    "disabled": BOOL,
    "panel": [X, Y, WIDTH, HEIGHT], the module's place on its container's
                                   panel, in pixels from the panel's top
                                   left (a face keeps its own size where it
                                   has one)
    "plugin": STORED NAME,         "VST Plugin" only: the VST 2 plug-in among
                                   "files" that it runs; it has one "Signal
                                   in" per plug-in input, one "Signal Out" per
                                   output, and the plug-in's state as it loads
    "modules": [ ... ],            containers only
    "wires": [ [FROM, TO], ... ]   containers only
  }

A wire end is "MODULE.PIN" with the module's name; where several pins share
a name, "PIN#N" is the N-th of them (1 first). Within a container, its
own name stands for its boundary: "Patch.In 1" is the boundary pin "In 1"
(made on first use and named so); from the container's parent the same pin
is "Patch.In 1" too. The patch's boundary pins are the plug-in's audio and
MIDI inputs and outputs, in the order they are made.
Pin values: numbers, true/false, texts, or a choice by name or number.
Any object may hold a "comment" member, which is ignored.
)";

namespace {

using Kind = JsonValue::Kind;

[[noreturn]] void Fail(TextPosition at, const std::string& what)
{
    throw DescriptionError(at, what);
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}
std::string Quoted(const CString& text)
{
    return Quoted(text.ToUtf8());
}

constexpr int32_t kMaxPrograms = kPatchCount;
constexpr int32_t kMaxEditorSide = 16384;
constexpr int32_t kMaxPanelSide = 16384;
// vnpack refuses larger projects.
constexpr uint64_t kMaxEmbeddedBytes = uint64_t{1} << 30;

// One JSON object read as a record: only the known keys (and "comment") may
// appear.
class Fields {
public:
    // Refuses anything but an object and any key not in the list, so a misspelt key is an error
    // instead of a setting that silently has no effect. The object is kept by reference and must
    // outlive the Fields made from it.
    Fields(const JsonValue& object, const std::string& what, const std::vector<std::string_view>& known)
        : object_(object), what_(what)
    {
        if (object.kind != Kind::Object) Fail(object.at, what + " is an object, not " + object.KindName());
        for (const JsonValue::Member& m : object.members) {
            if (m.key == "comment") continue;
            if (std::find(known.begin(), known.end(), m.key) != known.end()) continue;
            std::string list;
            for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            Fail(m.keyAt, "unknown key " + Quoted(m.key) + " in " + what + " (known: " + list + ")");
        }
    }

    const JsonValue* Get(std::string_view key) const { return object_.Find(key); }
    TextPosition At() const { return object_.at; }

    // A missing key has no place of its own, so the error points at the start of the object that
    // lacks it.
    const JsonValue& Need(std::string_view key) const
    {
        const JsonValue* v = Get(key);
        if (!v) Fail(object_.at, what_ + " needs " + Quoted(key));
        return *v;
    }

    // Tells an absent key (no value) from an empty text (a value of length 0). A key that is
    // present with another kind of value, null included, is an error and not taken as absent.
    std::optional<std::string> Text(std::string_view key) const
    {
        const JsonValue* v = Get(key);
        if (!v) return std::nullopt;
        if (v->kind != Kind::String) Fail(v->at, Quoted(key) + " is a text, not " + v->KindName());
        return v->text;
    }

    // The fallback is used only when the key is absent; a number such as 1 is refused, not read as
    // true.
    bool Bool(std::string_view key, bool fallback) const
    {
        const JsonValue* v = Get(key);
        if (!v) return fallback;
        if (v->kind != Kind::Bool) Fail(v->at, Quoted(key) + " is true or false, not " + v->KindName());
        return v->boolean;
    }

    // The bounds are inclusive, and an absent key gives no value, so that the caller can choose
    // its own default.
    std::optional<int64_t> Integer(std::string_view key, int64_t low, int64_t high) const
    {
        const JsonValue* v = Get(key);
        if (!v) return std::nullopt;
        return IntegerIn(*v, Quoted(key), low, high);
    }

    // Absent: none; otherwise a list (an error for any other kind).
    const std::vector<JsonValue>* List(std::string_view key) const
    {
        const JsonValue* v = Get(key);
        if (!v) return nullptr;
        if (v->kind != Kind::Array) Fail(v->at, Quoted(key) + " is a list, not " + v->KindName());
        return &v->items;
    }

    static int64_t IntegerIn(const JsonValue& v, const std::string& what, int64_t low, int64_t high)
    {
        // isInteger is set only for numbers written without fraction or exponent, so 2 passes
        // while 2.0 and 2e0 are refused, as are whole numbers beyond 64 bits.
        if (v.kind != Kind::Number || !v.isInteger)
            Fail(v.at, what + " is a whole number, not " + std::string(v.KindName()));
        if (v.integer < low || v.integer > high)
            Fail(v.at, what + " is " + std::to_string(low) + " to " + std::to_string(high) + ", not " +
                           std::to_string(v.integer));
        return v.integer;
    }

private:
    const JsonValue& object_;
    std::string what_;
};

// A number as pin text: the shortest decimal form that reads back the same
// (no exponent: the document's number reader takes plain decimals).
std::string NumberText(double value)
{
    // Fixed notation can be long: the largest double has 309 digits before the point and the
    // smallest need more than 320 places after it, which 400 characters hold. 0.1 gives "0.1" and
    // 1e20 gives a 1 with twenty zeros.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The choices of an enumeration list, for messages.
std::string ChoicesText(const CString& list)
{
    it_enum_list it(list);
    // A range list stands for all numbers between two bounds, so only the bounds are shown.
    if (it.IsRange()) return "a number from " + std::to_string(it.RangeLow()) + " to " + std::to_string(it.RangeHigh());
    std::string out;
    for (it.First(); !it.IsDone(); it.Next()) out += (out.empty() ? "" : ", ") + it.Current()->text.ToUtf8();
    return out.empty() ? "none" : out;
}

// An enumeration choice given by name or number; null when the list has
// no such entry.
std::optional<int> EnumChoice(const CString& list, const JsonValue& v)
{
    it_enum_list it(list);
    // A text is compared with the entries' texts and never turned into a number: "2" matches only
    // an entry that is called 2.
    if (v.kind == Kind::String) {
        const CString wanted = CString::FromUtf8(v.text);
        for (it.First(); !it.IsDone(); it.Next())
            if (it.Current()->text == wanted) return it.Current()->value;
        return std::nullopt;
    }
    if (v.kind != Kind::Number || !v.isInteger || v.integer < INT32_MIN || v.integer > INT32_MAX) return std::nullopt;
    const int value = static_cast<int>(v.integer);
    // An empty list has nothing to check against, so any 32-bit whole number passes.
    if (list.IsEmpty()) return value;
    if (it.IsRange()) {
        // The bounds may be stored in either order: a list from 10 to 0 accepts 0 to 10.
        const int low = std::min(it.RangeLow(), it.RangeHigh()), high = std::max(it.RangeLow(), it.RangeHigh());
        return value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
    }
    return it.FindValue(value) ? std::optional<int>(value) : std::nullopt;
}

// One entry of "files", checked: the file can be read and its stored name
// is a plain file name.
struct FileEntry {
    std::string path;            // as the description gives it
    std::filesystem::path file;  // taken from the description's folder
    std::string storedName;
    TextPosition at;
    // In bytes, asked of the file system without reading the contents.
    uint64_t size = 0;
    // A second-generation library's XML module description.
    std::optional<std::string> description;
    // Set only when description is.
    TextPosition descriptionAt;
};

// Looks at names and size but does not read the contents, so it serves both the build and the
// plain search for module libraries. Errors point at the path text, whether the entry is a bare
// string or an object.
FileEntry ReadFileEntry(const JsonValue& json, const std::filesystem::path& folder)
{
    FileEntry entry;
    std::optional<std::string> name;
    entry.at = json.at;
    if (json.kind == Kind::String) {
        entry.path = json.text;
    } else {
        const Fields f(json, "a file", {"path", "name", "description"});
        // Need throws when the key is absent and Text when its value is no text, so the optional
        // below always holds a value.
        f.Need("path");
        entry.path = *f.Text("path");
        entry.at = f.Get("path")->at;
        name = f.Text("name");
        entry.description = f.Text("description");
        if (entry.description) entry.descriptionAt = f.Get("description")->at;
    }
    if (entry.path.empty()) Fail(entry.at, "a file's path is empty");
    // Joining with an absolute path drops the folder, so such a path is used as it stands.
    entry.file = folder / std::filesystem::path(entry.path);
    std::string error;
    // The error text stays empty when the file does not exist, which is how the message below
    // tells a missing file from one whose size cannot be read.
    const std::optional<uint64_t> size =
        vn::win::FileExists(entry.file) ? vn::win::FileSize(entry.file, &error) : std::nullopt;
    if (!size)
        Fail(entry.at,
             "cannot read the file " + Quoted(entry.path) + (error.empty() ? ": there is no such file" : ": " + error));
    entry.size = *size;
    entry.storedName = name.value_or(entry.file.filename().string());
    const CString storedText = CString::FromUtf8(entry.storedName);
    // Both kinds of slash are refused on every platform, so "sounds/kick.wav" needs a "name"
    // without a folder only if that is what was given as its name; without one the last part,
    // "kick.wav", is taken.
    if (!vn::win::EmbeddedFileName(storedText.view()) || entry.storedName.find_first_of("/\\") != std::string::npos)
        Fail(entry.at, "the stored name " + Quoted(entry.storedName) + " is not a plain file name");
    return entry;
}

inline const std::vector<std::string_view> kDescriptionKeys = {"settings", "patch", "parameters",
                                                               "programs", "files", "skins"};

// One module of the description and what it became.
struct Node {
    // Points into the description, which therefore has to stay in place during the whole run;
    // BuildInside reads the pins from it after the wires are made.
    const JsonValue* json = nullptr;
    TextPosition at;
    std::string ref;
    // Not owned: the container that the module was inserted into holds it. The node only adds the
    // names used by the description.
    CUG* module = nullptr;
    CContainer* container = nullptr;  // when the module is a container
    CUG* io = nullptr;                // a container's IO module
    Node* parent = nullptr;
    // Held by pointer so that a node keeps its address while the list grows; parent links, wire
    // ends and recorded boundary pins all point at nodes.
    std::vector<std::unique_ptr<Node>> children;

    std::string Describe() const { return Quoted(ref); }
    // AddModule refuses a second module of the same name, so the first match is the only one. The
    // search stays in this container and does not go down into nested ones.
    Node* Child(std::string_view name) const
    {
        for (const auto& c : children)
            if (c->ref == name) return c.get();
        return nullptr;
    }
};

// One end of a wire.
struct WireEnd {
    // Not owned. For a new boundary this is the spare itself, which becomes the real pin when
    // AddWire connects it.
    IPlug* pin = nullptr;
    Node* owner = nullptr;  // the module that holds the pin, or the container seen from inside
    std::string pinName;
    bool newBoundary = false;  // a container's spare, to be named pinName
    bool inside = false;       // the boundary of the wire's own container
    TextPosition at;
    std::string Describe() const { return Quoted(owner->ref + "." + pinName); }
};

// Lists the pin names for an error message, each name once however many pins share it. Spare
// boundary pins are left out because they have no name of their own yet that a description could
// use.
std::string PinList(CUG* module)
{
    std::string out;
    std::set<std::string> seen;
    for (IPlug* pin : module->Plugs()) {
        const std::string name = pin->GetName().ToUtf8();
        if (pin->IsSpare() && pin->IsIoPlug()) continue;
        if (seen.insert(name).second) out += (out.empty() ? "" : ", ") + name;
    }
    return out.empty() ? "none" : out;
}

// Any direction, for PinNamed.
constexpr int kAnyDirection = -1;

// The pin named `name` that is not a spare; when there is none, the spare
// of that name (the next copy of a duplicating pin). `several` is set when
// more than one pin that is not a spare has the name. With a direction,
// only pins of that direction count.
IPlug* PinNamed(CUG* module, std::string_view name, bool& several, int direction = kAnyDirection);

// "NAME#N": the N-th pin (1 first) that is not a spare among those named
// NAME; null when the text has no such form or there is no such pin.
IPlug* NumberedPin(CUG* module, std::string_view name, int direction)
{
    // The last # counts, so the name before it may hold one too.
    const size_t hash = name.rfind('#');
    if (hash == std::string_view::npos || hash + 1 >= name.size()) return nullptr;
    int n = 0;
    const char* end = name.data() + name.size();
    // The whole rest must be a number: "In#2x" has no such form. A number too large for an int
    // leaves n at 0 and is refused by the test for less than 1.
    if (std::from_chars(name.data() + hash + 1, end, n).ptr != end || n < 1) return nullptr;
    const CString base = CString::FromUtf8(name.substr(0, hash));
    for (IPlug* pin : module->Plugs()) {
        if (pin->GetName() != base || pin->IsSpare()) continue;
        if (direction != kAnyDirection && pin->GetDirection() != direction) continue;
        // Counts down over the matching pins in the module's own order: for "In#2" the first match
        // brings n to 1, the second to 0, and that one is returned.
        if (--n == 0) return pin;
    }
    return nullptr;
}

IPlug* PinNamed(CUG* module, std::string_view name, bool& several, int direction)
{
    // The full text is tried as a name before it is read as NAME#N, so a pin really called "In#1"
    // is found under that name.
    const CString wanted = CString::FromUtf8(name);
    IPlug* found = nullptr;
    IPlug* spare = nullptr;
    several = false;
    for (IPlug* pin : module->Plugs()) {
        if (pin->GetName() != wanted) continue;
        // The direction narrows only pins that are not spares; a spare is remembered whatever its
        // direction.
        if (direction != kAnyDirection && !pin->IsSpare() && pin->GetDirection() != direction) continue;
        if (pin->IsSpare()) {
            spare = pin;
            continue;
        }
        if (found) several = true;
        // With several matches the last one is returned, so a caller must look at `several` before
        // it relies on the pin.
        found = pin;
    }
    if (found || spare) return found ? found : spare;
    // `several` is false here, since the number singles out one pin.
    return NumberedPin(module, name, direction);
}

// The name a pin's module type gives it (copies of duplicating pins keep it
// when the pin itself is renamed).
CString RegisteredName(IPlug* pin)
{
    // Pins of another class, or without a registered description, fall back to the name they carry
    // now.
    if (auto* plug = dynamic_cast<CPlug4*>(pin))
        if (auto* description = dynamic_cast<InterfaceObject*>(plug->InnermostDescription()))
            return description->Name();
    return pin->GetName();
}

// The parameter a path and optional parameter name stand for.
struct ParameterRef {
    PatchParameter_base* parameter = nullptr;
    Node* node = nullptr;
    std::string label;  // for messages: "Voice/Cutoff.patchValue"
};

// Holds the state of one build. Run fills the members step by step and clears none of them, so
// each Builder is for one call of Run.
class Builder {
public:
    Builder(const JsonValue& description, std::filesystem::path folder)
        : description_(description), folder_(std::move(folder))
    {}

    std::vector<uint8_t> Run(std::string* boundary_pins)
    {
        const Fields top(description_, "the description", kDescriptionKeys);
        ReadSettings(top.Need("settings"));
        MakeDocument();

        // The carried module libraries first: the patch may use their types.
        ReadFiles(top.List("files"));
        const JsonValue& patch = top.Need("patch");
        BuildPatch(patch);
        // Before the programs: "range" sets the bounds that ParameterValue checks each program
        // value against.
        ReadParameters(top.List("parameters"));
        ReadPrograms(top.Get("programs"));
        skins_ = ReadSkinDescriptions(top.Get("skins"), folder_);
        std::vector<uint8_t> archive = Store();
        if (boundary_pins) *boundary_pins = BoundaryPins();
        return archive;
    }

private:
    // ---- settings and document ----

    void ReadSettings(const JsonValue& json)
    {
        const Fields f(json, "\"settings\"",
                       {"name", "id", "vendor", "product", "about", "kind", "canMono", "stereoOutputs", "hostTime",
                        "programCount", "editor"});
        const std::string name = *RequiredText(f, "name");
        if (name.empty()) Fail(f.Need("name").at, "the project name is empty");
        settings_.projectName = CString::FromUtf8(name);
        const std::string id = *RequiredText(f, "id");
        // Bytes above 0x7E fail whether char is signed or not, so four bytes that pass are four
        // printable characters; accented letters, which take two bytes in UTF-8, are refused.
        const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        if (id.size() != 4 || !printable)
            Fail(f.Need("id").at, "the unique ID is four ASCII characters, not " + Quoted(id));
        settings_.uniqueId = CString::FromUtf8(id);
        settings_.vendorText = CString::FromUtf8(f.Text("vendor").value_or(""));
        settings_.productText = CString::FromUtf8(f.Text("product").value_or(""));
        settings_.aboutText = CString::FromUtf8(f.Text("about").value_or(""));
        if (const JsonValue* kind = f.Get("kind")) {
            if (kind->kind != Kind::String || (kind->text != "effect" && kind->text != "synth"))
                Fail(kind->at, "\"kind\" is \"effect\" or \"synth\"");
            // "effect" is the absence of the flag, so nothing is set for it.
            if (kind->text == "synth") settings_.pluginFlags |= PROJECT_IS_SYNTH;
        }
        if (f.Bool("stereoOutputs", false)) settings_.pluginFlags |= PROJECT_STEREO_OUTPUTS;
        if (f.Bool("hostTime", false)) settings_.pluginFlags |= PROJECT_SENDS_TIME_INFO;
        settings_.canMono = f.Bool("canMono", false);
        // Only remembered here: the final count also depends on how many programs are listed and
        // is settled in ReadPrograms. The position is kept for an error that can only be found
        // once the patch exists.
        if (const auto count = f.Integer("programCount", 1, kMaxPrograms)) {
            programCount_ = static_cast<int32_t>(*count);
            programCountAt_ = f.Get("programCount")->at;
        }
        if (const std::vector<JsonValue>* editor = f.List("editor")) {
            // Both sides are given or neither; without the key the sizes that DocumentSettings
            // starts with stay.
            if (editor->size() != 2) Fail(f.Get("editor")->at, "\"editor\" is [WIDTH, HEIGHT]");
            settings_.editorWidth =
                static_cast<int32_t>(Fields::IntegerIn((*editor)[0], "the editor width", 0, kMaxEditorSide));
            settings_.editorHeight =
                static_cast<int32_t>(Fields::IntegerIn((*editor)[1], "the editor height", 0, kMaxEditorSide));
        }
    }

    // The optional it returns always holds a value, because Need throws for an absent key and Text
    // for a wrong kind; callers may dereference it at once.
    static std::optional<std::string> RequiredText(const Fields& f, std::string_view key)
    {
        f.Need(key);
        return f.Text(key);
    }

    void MakeDocument()
    {
        // ReadSettings must have run, since the handles below are drawn from the unique ID.
        document_ = std::make_unique<CVarnolaDocBase>(nullptr);
        // Handles drawn from the unique ID: the same description always
        // gives the same handles, so a host's saved state fits every build.
        document_->ResetHandleMap(WideToFourCharCode(settings_.uniqueId));
        Module_Info* containerType = LookupModuleInfo(CString(u"Container"));
        if (!containerType) Fail({}, "the module type \"Container\" is not registered");
        root_.reset(new CContainer(containerType));
        root_->SetTitle(CString(u"Main"));
        root_->SetDocument(document_.get());
        root_->Attach(false);
    }

    // ---- modules ----

    void BuildPatch(const JsonValue& json)
    {
        // The patch takes fewer keys than other modules: "disabled", "panel" and "plugin" are
        // refused as unknown.
        const Fields f(json, "\"patch\"", {"type", "title", "ref", "pins", "modules", "wires"});
        if (const auto type = f.Text("type"); type && *type != "Container")
            Fail(f.Get("type")->at, "the patch is a \"Container\"");
        patch_.json = &json;
        patch_.at = json.at;
        // Owned here until the root takes it: a field of the wrong type throws.
        std::unique_ptr<CUG> made(ModuleRegistry::Instance().CreateDocObject(CString(u"Container")));
        auto* container = dynamic_cast<CContainer*>(made.get());
        if (!container) Fail(json.at, "the module type \"Container\" cannot be made");
        // With neither title nor ref, the project name serves as both, so wires in the patch name
        // its boundary by the project name.
        const std::string title = f.Text("title").value_or(settings_.projectName.ToUtf8());
        container->SetTitle(CString::FromUtf8(title));
        patch_.ref = f.Text("ref").value_or(title);
        patch_.module = container;
        patch_.container = container;
        // The root owns the container from here on; the plain pointers in patch_ stay in use.
        root_->InsertChild(made.release());
        container->Attach(false);
        // Wires that name the patch's boundary look for their pins on this module, so it has to
        // exist before BuildInside.
        patch_.io = container->EnsureIOModule();
        if (!patch_.io) Fail(json.at, "the module type \"IO Mod\" is not registered");
        BuildInside(patch_, f);
        // BuildInside gives values only to the modules inside a container, so the patch's own pins
        // are done here.
        ApplyPins(patch_, f);
        // Only now are all wires made. A nested container is wired inside before its parent is
        // wired, so an earlier check would find boundary pins that are still open on the outside.
        CheckBoundaries();
    }

    // The modules, then the wires, then the modules' pin values (wires make
    // and rename pins, so values come last).
    void BuildInside(Node& node, const Fields& f)
    {
        // AddModule builds a nested container completely, wires included, before it returns. So
        // the boundary pins made inside it exist when the wires of this container name them from
        // outside.
        if (const std::vector<JsonValue>* modules = f.List("modules"))
            for (const JsonValue& m : *modules) AddModule(node, m);
        if (const std::vector<JsonValue>* wires = f.List("wires"))
            for (const JsonValue& w : *wires) AddWire(node, w);
        // The pins of a nested container are set here, by its parent, after the wires on both of
        // its sides are in place.
        for (const auto& child : node.children) {
            const Fields cf(*child->json, "a module", kModuleKeys);
            ApplyPins(*child, cf);
        }
    }

    // Shared by containers and other modules; AddModule refuses "modules" and "wires" on a type
    // that is no container.
    inline static const std::vector<std::string_view> kModuleKeys = {"type",  "title",  "ref",     "pins", "disabled",
                                                                     "panel", "plugin", "modules", "wires"};

    // A module library's type is named by its unique ID, which may differ
    // from the name a library gives it.
    static std::string UnknownType(const std::string& type)
    {
        // Reached when no type has this ID. If the text is the display name of a registered type,
        // the message gives that type's ID, as writing the name for the ID is an easy slip.
        const CString wanted = CString::FromUtf8(type);
        for (const Module_Info* entry : ModuleRegistry::Instance().Entries())
            if (entry->GetName() == wanted) {
                const bool library = dynamic_cast<const Module_Info_Plugin*>(entry) != nullptr;
                return "unknown module type " + Quoted(type) + ": that is the name of the " +
                       (library ? "module library type " : "module type ") + Quoted(entry->GetId()) +
                       (library ? "; a project names a library's types by their unique ID"
                                : "; a project names module types by their ID");
            }
        return "unknown module type " + Quoted(type) +
               " (vnproject --modules lists the built-in types; vnproject --modules DESCRIPTION those of the "
               "module libraries it carries)";
    }

    // Makes one module, names it, puts it into its container and, for a container, builds what is
    // inside. Some name checks come after the insertion; an error there ends the whole run, so the
    // half-built tree is never stored.
    void AddModule(Node& parent, const JsonValue& json)
    {
        const Fields f(json, "a module", kModuleKeys);
        const JsonValue& typeJson = f.Need("type");
        const std::string type = *f.Text("type");
        ModuleRegistry& registry = ModuleRegistry::Instance();
        Module_Info* info = registry.LookupModuleInfo(CString::FromUtf8(type));
        if (!info) Fail(typeJson.at, UnknownType(type));
        // EnsureIOModule provides the one IO module that the node remembers; wires look for
        // boundary pins only there.
        if (info->GetFlags() & MI_IO_MODULE)
            Fail(typeJson.at, "a container makes its IO module itself; name its boundary pins as \"CONTAINER.PIN\"");
        // Owned here until its container takes it: a field of the wrong type
        // throws.
        std::unique_ptr<CUG> made(registry.CreateDocObject(CString::FromUtf8(type)));
        CUG* module = made.get();
        if (!module) Fail(typeJson.at, "the module type " + Quoted(type) + " cannot be placed in a patch");

        auto node = std::make_unique<Node>();
        node->json = &json;
        node->at = json.at;
        node->parent = &parent;
        node->module = module;
        // Null for a type that is no container; the code tells the two apart by this pointer.
        node->container = dynamic_cast<CContainer*>(module);
        // Most built-in types have no display name: such a module is titled
        // by its type ID.
        if (const auto title = f.Text("title"))
            module->SetTitle(CString::FromUtf8(*title));
        else if (module->GetTitle().IsEmpty())
            module->SetTitle(CString::FromUtf8(type));
        // Taken after the title is settled. A type without a display name, placed without title
        // and ref, is thus known by its type ID.
        node->ref = f.Text("ref").value_or(module->GetTitle().ToUtf8());
        module->SetDisabled(f.Bool("disabled", false));
        if (const JsonValue* panel = f.Get("panel")) module->SetRect(VIEW_PANEL, PanelPlace(*panel));
        // The pins of such a module follow from the plug-in's inputs and outputs, so it is loaded
        // before wires or pin values can name them.
        if (const JsonValue* plugin = f.Get("plugin")) LoadVstPlugin(module, *plugin);
        parent.container->InsertChild(made.release());
        module->Attach(false);

        // The place the name came from: the ref, else the title, else the module as a whole when
        // the name is the type's.
        const JsonValue* refAt = f.Get("ref") ? f.Get("ref") : (f.Get("title") ? f.Get("title") : &json);
        if (node->ref.empty()) Fail(refAt->at, "a module's name is empty; give it a \"ref\"");
        // Only the direct container matters, because a wire end is resolved within one container.
        // A module may bear the name of a container further out.
        if (node->ref == parent.ref)
            Fail(refAt->at, "a module inside " + parent.Describe() +
                                " has the container's own name, which stands for its boundary; give it a \"ref\"");
        if (const Node* same = parent.Child(node->ref))
            Fail(refAt->at, "a module named " + Quoted(node->ref) + " is already in " + parent.Describe() + " (line " +
                                std::to_string(same->at.line) + "); give one of them a \"ref\"");

        if (node->container) {
            node->io = node->container->EnsureIOModule();
            if (!node->io) Fail(json.at, "the module type \"IO Mod\" is not registered");
            // The node moves into the list before its inside is built, so node is empty afterwards
            // and is reached through the parent.
            parent.children.push_back(std::move(node));
            BuildInside(*parent.children.back(), f);
            return;
        }
        // Other modules have no inside, so these keys would have no effect; they are refused even
        // when their lists are empty.
        for (std::string_view key : {"modules", "wires"})
            if (const JsonValue* v = f.Get(key))
                Fail(v->at, Quoted(key) + " belong to containers; " + Quoted(type) + " is not one");
        parent.children.push_back(std::move(node));
    }

    // [X, Y, WIDTH, HEIGHT] as the rectangle the panel view keeps.
    static DocRect PanelPlace(const JsonValue& json)
    {
        if (json.kind != Kind::Array || json.items.size() != 4) Fail(json.at, "\"panel\" is [X, Y, WIDTH, HEIGHT]");
        const int32_t x = static_cast<int32_t>(Fields::IntegerIn(json.items[0], "a panel place's X", 0, kMaxPanelSide));
        const int32_t y = static_cast<int32_t>(Fields::IntegerIn(json.items[1], "a panel place's Y", 0, kMaxPanelSide));
        const int32_t width =
            static_cast<int32_t>(Fields::IntegerIn(json.items[2], "a panel place's width", 0, kMaxPanelSide));
        const int32_t height =
            static_cast<int32_t>(Fields::IntegerIn(json.items[3], "a panel place's height", 0, kMaxPanelSide));
        // The view keeps edges, not sizes: [10, 20, 100, 50] becomes 10, 20, 110, 70. With each
        // number at most 16384 the sums stay far within 32 bits.
        return DocRect{x, y, x + width, y + height};
    }

    // A "VST Plugin" module runs a plug-in that the project carries: it is
    // loaded from the file given under "files".
    void LoadVstPlugin(CUG* module, const JsonValue& json)
    {
        auto* vst = dynamic_cast<Ctl_VST_Plugin*>(module);
        if (!vst) Fail(json.at, "\"plugin\" belongs to a \"VST Plugin\" module");
        if (json.kind != Kind::String) Fail(json.at, "\"plugin\" is the stored name of one of \"files\"");
        const CString name = CString::FromUtf8(json.text);
        std::u16string key = name.str();
        // Folds A to Z only, in the same way as ReadFiles, whose keys this one is looked up among.
        // "Synth.SO" finds "synth.so", while letters outside ASCII have to match exactly.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
        // storedKeys_ is complete by now, because ReadFiles runs before the patch is built.
        if (!storedKeys_.count(key)) Fail(json.at, "the plug-in " + Quoted(json.text) + " is not among \"files\"");
        vst->FindAndLoad(name, 0);
        if (!vst->Plugin().IsLoaded()) Fail(json.at, "cannot load the VST 2 plug-in " + Quoted(json.text));
    }

    // ---- wires ----

    // "A.B": the module named A (a child, or the container itself for its
    // boundary) and its pin B. Module names may hold dots: every split is
    // tried, and exactly one must name a pin (or a boundary to make).
    // `direction` narrows pins that share a name (an input and an output);
    // with kAnyDirection such a name is an error, or, when `several` is
    // given, flagged there for the caller to ask again.
    WireEnd ResolveEnd(Node& container, const JsonValue& json, int direction = kAnyDirection, bool* several = nullptr)
    {
        if (json.kind != Kind::String)
            Fail(json.at, "a wire end is \"MODULE.PIN\", not " + std::string(json.KindName()));
        const std::string& text = json.text;
        // One way to split the text into a module and a pin; inside is set when the left part is
        // the container's own name.
        struct Candidate {
            Node* node;
            bool inside;
            std::string pin;
        };
        std::vector<Candidate> candidates;
        // With modules "A" and "A.B", the text "A.B.Out" gives two candidates: pin "B.Out" of A
        // and pin "Out" of A.B. Which of them counts is decided below by the pins that exist.
        for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1)) {
            const std::string left = text.substr(0, dot);
            if (left == container.ref)
                candidates.push_back({&container, true, text.substr(dot + 1)});
            else if (Node* child = container.Child(left))
                candidates.push_back({child, false, text.substr(dot + 1)});
        }
        // No left part names a module. The message shows the text before the first dot, or asks
        // for the form when there is no dot at all.
        if (candidates.empty()) {
            const size_t dot = text.find('.');
            if (dot == std::string::npos) Fail(json.at, "a wire end is \"MODULE.PIN\", not " + Quoted(text));
            Fail(json.at, "no module named " + Quoted(text.substr(0, dot)) + " in " + container.Describe());
        }
        // Kept apart because a pin that exists wins over one that would have to be made. If A is a
        // container and A.B has a pin "Out", the chance to make a boundary pin "B.Out" on A is
        // ignored.
        std::vector<WireEnd> found;
        std::vector<WireEnd> boundaries;
        for (const Candidate& c : candidates) {
            // From inside, a boundary pin is a pin of the container's IO module; from outside, it
            // is a pin of the container itself.
            CUG* holder = c.inside ? c.node->io : c.node->module;
            bool shared = false;
            IPlug* pin = PinNamed(holder, c.pin, shared, direction);
            // With the flag set, the pin found is only one of those that share the name, so the
            // caller must resolve the end again with a direction before it uses it.
            if (shared && several) {
                *several = true;
            } else if (shared) {
                Fail(json.at, "several pins of " + Quoted(c.node->ref) + " are named " + Quoted(c.pin) +
                                  "; name one as " + Quoted(c.pin + "#1") + ", " + Quoted(c.pin + "#2") + ", ...");
            }
            // A boundary spare is never named by the text: new boundary pins
            // are made below.
            if (pin && !(pin->IsSpare() && pin->IsIoPlug())) {
                found.push_back({pin, c.node, c.pin, false, c.inside, json.at});
            } else if (c.node->container) {
                // The spare is only picked here and becomes a pin in AddWire. Resolving the same
                // end twice therefore does not make two pins.
                CPlugIO4* spare = holder->FindLastSparePlug();
                if (!spare) Fail(json.at, Quoted(c.node->ref) + " has no spare boundary pin left");
                boundaries.push_back({spare, c.node, c.pin, true, c.inside, json.at});
            }
        }
        // More than one existing pin is ambiguous, and so is more than one pin to be made when
        // none exists.
        if (found.size() > 1 || (found.empty() && boundaries.size() > 1))
            Fail(json.at, Quoted(text) + " can be read in more than one way; give the modules plainer names");
        if (!found.empty()) return found.front();
        if (!boundaries.empty()) return boundaries.front();
        // A container would have given a pin or a spare, or failed above, so the candidates left
        // here are other modules, and the first stands for them in the message.
        const Candidate& c = candidates.front();
        Fail(json.at,
             Quoted(c.node->ref) + " has no pin " + Quoted(c.pin) + " (its pins: " + PinList(c.node->module) + ")");
    }

    void AddWire(Node& container, const JsonValue& json)
    {
        if (json.kind != Kind::Array || json.items.size() != 2)
            Fail(json.at, "a wire is [\"MODULE.PIN\", \"MODULE.PIN\"]");
        // A name that an input and an output share is read by the other end.
        bool sharedA = false, sharedB = false;
        WireEnd a = ResolveEnd(container, json.items[0], kAnyDirection, &sharedA);
        WireEnd b = ResolveEnd(container, json.items[1], kAnyDirection, &sharedB);
        const auto opposite = [](const WireEnd& end) { return end.pin->GetDirection() == DR_OUT ? DR_IN : DR_OUT; };
        // If "Delay" has an input and an output both called "Signal", then in ["Osc.Out",
        // "Delay.Signal"] the first end is an output, so the second is resolved again as an input.
        // A new boundary pin has no direction to go by and cannot settle it.
        if (sharedA && !sharedB && !b.newBoundary)
            a = ResolveEnd(container, json.items[0], opposite(b));
        else if (sharedB && !sharedA && !a.newBoundary)
            b = ResolveEnd(container, json.items[1], opposite(a));
        else if (sharedA || sharedB)
            ResolveEnd(container, json.items[sharedA ? 0 : 1]);  // reports the shared name
        // A new boundary pin gets its direction and data type from the pin at the other end, so
        // one end has to exist already.
        if (a.newBoundary && b.newBoundary)
            Fail(json.at, "both ends are new boundary pins, so nothing gives the wire its kind");
        if (a.pin == b.pin) Fail(json.at, "the wire joins " + a.Describe() + " to itself");
        // Direction and data type can be compared only when both pins have them; a new boundary
        // pin fits whatever it is joined to.
        if (!a.newBoundary && !b.newBoundary) {
            const int da = a.pin->GetDirection(), db = b.pin->GetDirection();
            if (da == db)
                Fail(json.at, "the wire joins two " + std::string(da == DR_OUT ? "outputs" : "inputs") + ": " +
                                  a.Describe() + " and " + b.Describe());
            // The order within the pair does not matter: ["B.In", "A.Out"] makes the same wire as
            // ["A.Out", "B.In"], and only the messages need to know which is which.
            const WireEnd& from = da == DR_OUT ? a : b;
            const WireEnd& to = da == DR_OUT ? b : a;
            if (from.pin->GetDatatype() != to.pin->GetDatatype())
                Fail(json.at, "the wire joins " + std::string(DatatypeName(from.pin->GetDatatype())) + " output " +
                                  from.Describe() + " to " + DatatypeName(to.pin->GetDatatype()) + " input " +
                                  to.Describe());
            if (a.pin->IsConnectedTo(b.pin))
                Fail(json.at, a.Describe() + " and " + b.Describe() + " are wired already");
        }
        // Asked before Connect so that the error can name the end that is full; a spare boundary
        // pin has no wire yet and is not asked.
        for (const WireEnd* end : {&a, &b})
            if (!end->newBoundary && !end->pin->AcceptsAnotherWire())
                Fail(end->at, "input " + end->Describe() + " takes one wire and has it already");
        if (!container.container->Connect(a.pin, b.pin)) Fail(json.at, "the pins cannot be wired");
        for (const WireEnd* end : {&a, &b}) {
            if (!end->newBoundary) continue;
            // The cast holds because newBoundary is set only for pins that FindLastSparePlug
            // returned as this class.
            auto* pin = static_cast<CPlugIO4*>(end->pin);
            // Later wires find the pin by this name instead of taking another spare, which is how
            // the two sides of a container meet in one pin.
            pin->SetName(CString::FromUtf8(end->pinName));
            // Kept as the container's outside pin.
            CPlugIO4* outside = end->inside ? pin->GetPartner() : pin;
            // CheckBoundaries looks from the outside pin to its partner, so an end named from
            // inside is turned round first.
            if (outside) madeBoundaries_.push_back({outside, end->owner, end->pinName, json.at});
        }
    }

    // A nested container's boundary pin wired on one side only is most
    // likely a misspelt name; the patch's own boundary faces the host.
    void CheckBoundaries() const
    {
        for (const MadeBoundary& b : madeBoundaries_) {
            // The outside of the patch is the host, so no wire can be expected there.
            if (b.container == &patch_) continue;
            CPlugIO4* partner = b.outside->GetPartner();
            // If a wire inside Voice says "Voice.Pitch" and one outside says "Voice.Pich", two
            // pins arise with a wire on one side each. The pin made first is reported: the inner
            // one, as the inside is wired first.
            if (b.outside->GetWireCount() == 0 || !partner || partner->GetWireCount() == 0)
                Fail(b.at, "boundary pin " + Quoted(b.container->ref + "." + b.name) + " is wired on " +
                               (b.outside->GetWireCount() == 0 ? "the inside" : "the outside") +
                               " only: is its name spelt the same on both sides?");
        }
    }

    // Each container's boundary pins as seen from outside, the patch first:
    // a misspelt name in a wire makes a pin of its own, and shows here.
    std::string BoundaryPins() const
    {
        std::string out;
        const auto list = [&out](const Node& node, const std::string& path) {
            out += (node.parent ? "container " : "patch ") + Quoted(path) +
                   (node.parent ? "\n" : ": the plug-in's inputs and outputs\n");
            bool any = false;
            for (IPlug* pin : node.module->Plugs()) {
                // Spares are what new pins are made from and would only confuse the list.
                if (!pin->IsIoPlug() || pin->IsSpare()) continue;
                out += "  pin " + Quoted(pin->GetName()) + ": " + DirectionName(pin->GetDirection()) + " " +
                       DatatypeName(pin->GetDatatype()) + "\n";
                any = true;
            }
            if (!any) out += "  no boundary pins\n";
        };
        // A lambda cannot name itself, so it is handed to itself as the first argument for the
        // recursion.
        const auto walk = [&list](const auto& self, const Node& node, const std::string& path) -> void {
            list(node, path);
            // The patch's own name is left out of the paths: a container Filter within Voice shows
            // as "Voice/Filter", the same form that parameters and programs use.
            for (const auto& child : node.children)
                if (child->container) self(self, *child, (node.parent ? path + "/" : "") + child->ref);
        };
        walk(walk, patch_, patch_.ref);
        return out;
    }

    // ---- pin values ----

    void ApplyPins(Node& node, const Fields& f)
    {
        const JsonValue* pins = f.Get("pins");
        if (!pins) return;
        if (pins->kind != Kind::Object)
            Fail(pins->at, "\"pins\" is an object of PIN: VALUE, not " + std::string(pins->KindName()));
        for (const JsonValue::Member& m : pins->members) {
            if (m.key == "comment") continue;
            // A list gives one value to each copy of a duplicating pin, in the module's pin order.
            // Copies are matched by the name their type gives them as well as by their present
            // name, because wiring can rename them.
            if (m.value.kind == Kind::Array) {
                std::vector<IPlug*> copies;
                const CString wanted = CString::FromUtf8(m.key);
                for (IPlug* pin : node.module->Plugs())
                    if (!pin->IsSpare() && (RegisteredName(pin) == wanted || pin->GetName() == wanted))
                        copies.push_back(pin);
                if (copies.empty()) Fail(m.keyAt, NoPin(node, m.key));
                // Only copies that exist count, not the spare: a pin with three copies takes three
                // values, such as [1, 0.5, 0.25].
                if (copies.size() != m.value.items.size())
                    Fail(m.value.at, Quoted(node.ref) + " has " + std::to_string(copies.size()) + " pins " +
                                         Quoted(m.key) + ", not " + std::to_string(m.value.items.size()));
                for (size_t i = 0; i < copies.size(); ++i) SetPinValue(node, copies[i], m.key, m.value.items[i]);
                continue;
            }
            bool several = false;
            // A single value needs a single pin. Where several share the name, the choice would be
            // arbitrary, so a list or NAME#N is needed.
            IPlug* pin = PinNamed(node.module, m.key, several);
            if (several)
                Fail(m.keyAt, "several pins of " + Quoted(node.ref) + " are named " + Quoted(m.key) +
                                  "; give their values as a list");
            if (!pin) Fail(m.keyAt, NoPin(node, m.key));
            // PinNamed gives a spare only when no other pin has the name, so nothing has been
            // wired to it yet.
            if (pin->IsSpare())
                Fail(m.keyAt, "pin " + Quoted(m.key) + " of " + Quoted(node.ref) +
                                  " is a spare: its copies are made by wiring it, then take a list of values");
            SetPinValue(node, pin, m.key, m.value);
        }
    }

    static std::string NoPin(const Node& node, const std::string& name)
    {
        return Quoted(node.ref) + " has no pin " + Quoted(name) + " (its pins: " + PinList(node.module) + ")";
    }

    // Checks the value against the pin's data type and stores it as text, the form SetDefault
    // takes for every type. Whatever does not fit is refused, not converted.
    static void SetPinValue(Node& node, IPlug* pin, const std::string& name, const JsonValue& v)
    {
        const std::string what = "pin " + Quoted(node.ref + "." + name);
        // Asked first, so that a pin without a value of its own gets this answer whatever the JSON
        // value is. For a wired input the message adds the reason.
        if (!pin->HasEditableValue())
            Fail(v.at,
                 what + " takes no value" +
                     (pin->GetWireCount() > 0 && pin->GetDirection() == DR_IN ? std::string(" (its wire gives it)")
                                                                              : std::string()));
        const int type = pin->GetDatatype();
        std::string text;
        switch (type) {
        case DT_ENUM: {
            const CString list = pin->GetEffectiveEnumList();
            const std::optional<int> choice = EnumChoice(list, v);
            if (!choice) Fail(v.at, what + " takes one of: " + ChoicesText(list));
            // The choice's number is stored, not its name: a choice "Saw" with the value 2 becomes
            // "2".
            text = std::to_string(*choice);
            break;
        }
        case DT_TEXT:
            if (v.kind != Kind::String) Fail(v.at, what + " takes a text, not " + v.KindName());
            text = v.text;
            break;
        case DT_FLOAT:
        case DT_DOUBLE:
        case DT_FSAMPLE:
            // Whole numbers pass too, since the reader fills in number for them as well.
            if (v.kind != Kind::Number || !std::isfinite(v.number))
                Fail(v.at, what + " takes a number, not " + std::string(v.KindName()));
            text = NumberText(v.number);
            break;
        case DT_INT:
            text = std::to_string(Fields::IntegerIn(v, what, INT32_MIN, INT32_MAX));
            break;
        case DT_BOOL:
            if (v.kind != Kind::Bool) Fail(v.at, what + " takes true or false, not " + std::string(v.KindName()));
            text = v.boolean ? "1" : "0";
            break;
        default:
            Fail(v.at, what + " (" + DatatypeName(type) + ") takes no value");
        }
        pin->SetDefault(CString::FromUtf8(text));
    }

    // ---- parameters and programs ----

    Node* ModuleAt(const std::string& path) const
    {
        // The search starts inside the patch, so a path does not begin with the patch's name. The
        // cast lets const methods hand out nodes that callers may change.
        Node* node = const_cast<Node*>(&patch_);
        size_t start = 0;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            // "Voice/Cutoff" looks for Voice in the patch, then for Cutoff in Voice. An empty path
            // or a slash at the end looks for an empty name, which AddModule gives to no module,
            // so the answer is null.
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            node = node->Child(part);
            if (!node) return nullptr;
            if (slash == std::string::npos) return node;
            start = slash + 1;
        }
        return nullptr;
    }

    // Goes from path to module, from the module's type to a parameter record, and from the
    // record's ID to the parameter itself in the module's patch manager. It throws when any step
    // finds nothing, so the pointers in the result are never null.
    ParameterRef FindParameter(const std::string& path, const std::optional<std::string>& parameterName,
                               TextPosition at) const
    {
        Node* node = ModuleAt(path);
        if (!node)
            Fail(at, "no module " + Quoted(path) + " in the patch (a path names modules through containers: \"A/B\")");
        const Module_Info* type = node->module->GetType();
        const ParameterDescriptionRecord* record = nullptr;
        std::string names;
        if (type)
            for (const auto& [id, r] : type->Parameters()) {
                names += (names.empty() ? "" : ", ") + r->name.ToUtf8();
                // Without a name the first record is taken. That guess is used only when the type
                // has a single parameter; with more, the check below refuses it.
                if (parameterName ? r->name.ToUtf8() == *parameterName : !record) record = r.get();
            }
        const size_t count = type ? type->Parameters().size() : 0;
        if (count == 0) Fail(at, Quoted(path) + " has no patch parameter");
        if (parameterName && !record)
            Fail(at, Quoted(path) + " has no parameter " + Quoted(*parameterName) + " (its parameters: " + names + ")");
        if (!parameterName && count > 1)
            Fail(at, Quoted(path) + " has several parameters (" + names + "); name one with \"parameter\"");
        // A module inside a container may answer with the manager of that container and not the
        // patch's. ReadParameters compares the two.
        CPatchManager* manager = node->module->GetPatchManager();
        PatchParameter_base* parameter = manager ? manager->FindParameter(node->module, record->parameterId) : nullptr;
        if (!parameter) Fail(at, Quoted(path) + " has no patch parameter " + Quoted(record->name));
        return {parameter, node, path + "." + record->name.ToUtf8()};
    }

    void ReadParameters(const std::vector<JsonValue>* list)
    {
        if (!list) return;
        CPatchManager* exported = patch_.container->GetPatchManager();
        // Keyed by the parameter itself and not by its path, so an entry that names the parameter
        // and one that leaves it out are still recognised as the same.
        std::map<PatchParameter_base*, int> seen;
        // Only names given in this list are compared, with the line where each was first used.
        std::map<std::string, int> names;
        for (const JsonValue& json : *list) {
            const Fields f(json, "a parameter", {"module", "parameter", "name", "range", "private"});
            f.Need("module");
            const ParameterRef ref = FindParameter(*f.Text("module"), f.Text("parameter"), f.Get("module")->at);
            if (const auto [it, added] = seen.emplace(ref.parameter, json.at.line); !added)
                Fail(json.at, ref.label + " is listed already (line " + std::to_string(it->second) + ")");
            // A hidden parameter may live in any container; one that is shown must belong to the
            // patch's own memory.
            const bool hidden = f.Bool("private", false);
            if (!hidden && ref.parameter->GetManager() != exported)
                Fail(json.at, ref.label +
                                  " belongs to the patch memory of a container inside the patch; the host "
                                  "sees only the patch's own");
            // Also called with false, so listing a parameter without "private" makes it visible to
            // the host.
            ref.parameter->SetPrivate(hidden);
            if (const auto name = f.Text("name")) {
                if (name->empty()) Fail(f.Get("name")->at, "a parameter's name is empty");
                if (const auto [it, added] = names.emplace(*name, f.Get("name")->at.line); !added)
                    Fail(f.Get("name")->at,
                         "two parameters are named " + Quoted(*name) + " (line " + std::to_string(it->second) + ")");
                const CString text = CString::FromUtf8(*name);
                // The size is in bytes: two for each UTF-16 unit and no terminator, so "Cutoff" is
                // passed as 12.
                ref.parameter->SetField(FT_SHORT_NAME, text.GetString(), text.GetLength() * 2, 0, -1);
            }
            if (const std::vector<JsonValue>* range = f.List("range")) SetRange(ref, *range, f.Get("range")->at);
        }
    }

    static void SetRange(const ParameterRef& ref, const std::vector<JsonValue>& range, TextPosition at)
    {
        const int32_t code = ref.parameter->GetTypeCode();
        // Choices, switches and texts have no bounds to scale, so a range on them is an error and
        // not ignored.
        if (code != kParameterFloat && code != kParameterInt)
            Fail(at, ref.label + " is not a number parameter: it has no range");
        if (range.size() != 2) Fail(at, "\"range\" is [MIN, MAX]");
        for (const JsonValue& v : range)
            if (v.kind != Kind::Number || (code == kParameterInt && !v.isInteger) || !std::isfinite(v.number))
                Fail(v.at, std::string("a range bound is a ") + (code == kParameterInt ? "whole " : "") + "number");
        // Equal bounds are refused as well: there would be nothing between the host's 0 and 1.
        if (!(range[0].number < range[1].number)) Fail(at, "the range's minimum is below its maximum");
        for (int i = 0; i < 2; ++i) {
            const int32_t field = i == 0 ? FT_RANGE_MINIMUM : FT_RANGE_MAXIMUM;
            if (code == kParameterFloat) {
                const float bound = static_cast<float>(range[static_cast<size_t>(i)].number);
                ref.parameter->SetField(field, &bound, sizeof bound, 0, -1);
            } else {
                // A bound beyond 32 bits is held at the nearest limit: 3000000000 becomes
                // 2147483647, where a plain cast would turn it into another number.
                const int32_t bound = static_cast<int32_t>(
                    std::clamp<int64_t>(range[static_cast<size_t>(i)].integer, INT32_MIN, INT32_MAX));
                ref.parameter->SetField(field, &bound, sizeof bound, 0, -1);
            }
        }
    }

    // Type codes of the GUI-side parameter classes.
    static constexpr int32_t kParameterEnum = 0;
    static constexpr int32_t kParameterText = 1;
    static constexpr int32_t kParameterBool = 4;
    static constexpr int32_t kParameterFloat = 6;
    static constexpr int32_t kParameterInt = 8;

    // Reads a field of fixed size. GetFieldRaw hands over a buffer that is freed here; when it is
    // null or its size is not that of T, the answer is a zero value.
    template <class T>
    static T FieldValue(const PatchParameter_base& parameter, int32_t field)
    {
        int32_t size = 0;
        void* raw = parameter.GetFieldRaw(field, 0, -1, size);
        T value{};
        if (raw && size == static_cast<int32_t>(sizeof(T))) std::memcpy(&value, raw, sizeof(T));
        std::free(raw);
        return value;
    }

    // The text counterpart of FieldValue. The size is in bytes, so half of it is the number of
    // UTF-16 units; a missing or empty field gives an empty text.
    static CString FieldText(const PatchParameter_base& parameter, int32_t field)
    {
        int32_t size = 0;
        void* raw = parameter.GetFieldRaw(field, 0, -1, size);
        CString text;
        if (raw && size > 0) text = CString(static_cast<const char16_t*>(raw), size / 2);
        std::free(raw);
        return text;
    }

    // A value in the parameter's own units, as the raw bytes of its Value.
    static std::vector<uint8_t> ParameterValue(const ParameterRef& ref, const JsonValue& v)
    {
        const PatchParameter_base& p = *ref.parameter;
        const std::string what = ref.label;
        // Copies the value's bytes in the order the machine keeps them, the same form in which
        // FieldValue reads fields back.
        auto bytes = [](const auto& value) {
            const auto* b = reinterpret_cast<const uint8_t*>(&value);
            return std::vector<uint8_t>(b, b + sizeof value);
        };
        switch (p.GetTypeCode()) {
        case kParameterBool:
            if (v.kind != Kind::Bool) Fail(v.at, what + " takes true or false, not " + std::string(v.KindName()));
            // One byte, while whole numbers and choices take four.
            return {static_cast<uint8_t>(v.boolean ? 1 : 0)};
        case kParameterFloat: {
            const float low = FieldValue<float>(p, FT_RANGE_MINIMUM), high = FieldValue<float>(p, FT_RANGE_MAXIMUM);
            if (v.kind != Kind::Number || !std::isfinite(v.number))
                Fail(v.at, what + " takes a number, not " + std::string(v.KindName()));
            // Rounded to float before the comparison, as the bounds are floats. A minimum of 0.1
            // is kept as about 0.1000000015, and the unrounded 0.1 would fall just below it.
            const float value = static_cast<float>(v.number);
            // The lower and upper bound are sorted out here, so a parameter whose own range runs
            // downwards, such as 10 to 0, accepts what lies between.
            if (value < std::min(low, high) || value > std::max(low, high))
                Fail(v.at,
                     what + " is " + NumberText(low) + " to " + NumberText(high) + ", not " + NumberText(v.number));
            return bytes(value);
        }
        case kParameterInt: {
            const int32_t low = FieldValue<int32_t>(p, FT_RANGE_MINIMUM),
                          high = FieldValue<int32_t>(p, FT_RANGE_MAXIMUM);
            return bytes(static_cast<int32_t>(Fields::IntegerIn(v, what, std::min(low, high), std::max(low, high))));
        }
        case kParameterEnum: {
            // The choices come from the parameter's own field, and the value kept is the choice's
            // number, whether the description gave a name or a number.
            const CString list = FieldText(p, FT_ENUM_LIST);
            const std::optional<int> choice = EnumChoice(list, v);
            if (!choice) Fail(v.at, what + " takes one of: " + ChoicesText(list));
            return bytes(static_cast<int32_t>(*choice));
        }
        case kParameterText: {
            if (v.kind != Kind::String) Fail(v.at, what + " takes a text, not " + std::string(v.KindName()));
            const CString text = CString::FromUtf8(v.text);
            const auto* b = reinterpret_cast<const uint8_t*>(text.GetString());
            // Two bytes for each UTF-16 unit, without a terminator; an empty text gives no bytes.
            return std::vector<uint8_t>(b, b + text.GetLength() * 2);
        }
        default:
            Fail(v.at, what + " holds data that a description cannot give");
        }
    }

    // "PATH" names a module with one parameter; "PATH.PARAMETER" one of several.
    ParameterRef ProgramKey(const std::string& key, TextPosition at) const
    {
        // The whole key is tried as a path first, so a module whose name holds a dot, such as
        // "Filter 1.5", is found. Only then is the key split at its last dot:
        // "Voice/Cutoff.patchValue" gives the module Voice/Cutoff and the parameter patchValue.
        if (ModuleAt(key)) return FindParameter(key, std::nullopt, at);
        const size_t dot = key.rfind('.');
        if (dot == std::string::npos || !ModuleAt(key.substr(0, dot)))
            Fail(at, "no module " + Quoted(key) + " in the patch (a path names modules through containers: \"A/B\")");
        return FindParameter(key.substr(0, dot), key.substr(dot + 1), at);
    }

    // Called even when the description has no programs, because it also settles the program count
    // that goes into the archive.
    void ReadPrograms(const JsonValue* json)
    {
        CPatchManager* manager = patch_.container->GetPatchManager();
        // Stands in for an absent list, so that the reference below has something to refer to and
        // the loop simply does nothing.
        const std::vector<JsonValue> none;
        if (json && json->kind != Kind::Array)
            Fail(json->at, "\"programs\" is a list, not " + std::string(json->KindName()));
        const std::vector<JsonValue>& programs = json ? json->items : none;
        const auto listed = static_cast<int32_t>(programs.size());
        // Three listed programs without "programCount" give 3, and none gives 1. A larger
        // "programCount" leaves the programs after the listed ones as the patch has them.
        settings_.programCount = programCount_.value_or(std::max<int32_t>(1, listed));
        // The entry at index programCount is the first one too many, and the error points at it.
        if (listed > settings_.programCount)
            Fail(programs[static_cast<size_t>(settings_.programCount)].at,
                 "more programs than \"programCount\" (" + std::to_string(settings_.programCount) + ")");
        if (listed > 1 && !patch_.container->HasPatchAutomatorInChain())
            Fail(programs[1].at, "several programs need patch memory: put a \"VN Patch Automator\" into the patch");
        // Covers the case that the check above does not: a "programCount" of 4 with at most one
        // program listed.
        if (programCount_ && *programCount_ > 1 && !patch_.container->HasPatchAutomatorInChain())
            Fail(programCountAt_, "several programs need patch memory: put a \"VN Patch Automator\" into the patch");
        for (int32_t i = 0; i < listed; ++i) {
            const JsonValue& program = programs[static_cast<size_t>(i)];
            const Fields f(program, "a program", {"name", "values"});
            // A program without a name keeps the one that the patch manager has for it.
            if (const auto name = f.Text("name")) manager->SetProgramName(i, CString::FromUtf8(*name));
            const JsonValue* values = f.Get("values");
            if (!values) continue;
            if (values->kind != Kind::Object)
                Fail(values->at, "\"values\" is an object of PATH: VALUE, not " + std::string(values->KindName()));
            for (const JsonValue::Member& m : values->members) {
                if (m.key == "comment") continue;
                const ParameterRef ref = ProgramKey(m.key, m.keyAt);
                // Such a parameter has a single value, so one given under a later program would
                // replace the one of program 0.
                if (i > 0 && ref.parameter->IsPatchIndependent())
                    Fail(m.keyAt, ref.label + " ignores program changes: it has one value for all programs");
                // Checked and converted once, then written to each row of the parameter, so all
                // voices start with the same value.
                const std::vector<uint8_t> bytes = ParameterValue(ref, m.value);
                for (int32_t voice = 0; voice < ref.parameter->GetRowCount(); ++voice)
                    ref.parameter->SetField(FT_VALUE, bytes.data(), static_cast<int32_t>(bytes.size()), voice,
                                            ref.parameter->IsPatchIndependent() ? 0 : i);
            }
        }
    }

    // ---- embedded files ----

    void ReadFiles(const std::vector<JsonValue>* list)
    {
        if (!list) return;
        uint64_t total = 0;
        std::map<std::u16string, int> stored;
        for (const JsonValue& json : *list) {
            const FileEntry entry = ReadFileEntry(json, folder_);
            // The size from the file system is added before the contents are read, so a file that
            // breaks the limit is refused without being loaded.
            total += entry.size;
            if (total > kMaxEmbeddedBytes) Fail(entry.at, "the embedded files are larger than 1 GB");
            std::string error;
            std::optional<std::vector<uint8_t>> bytes = vn::win::ReadWholeFile(entry.file, &error);
            if (!bytes) Fail(entry.at, "cannot read the file " + Quoted(entry.path) + ": " + error);
            const CString storedText = CString::FromUtf8(entry.storedName);
            // Stored names are compared without regard to the case of A to Z: "Kick.wav" and
            // "KICK.WAV" are the same name and clash.
            std::u16string key = storedText.str();
            std::transform(key.begin(), key.end(), key.begin(), [](char16_t c) {
                return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
            });
            storedKeys_.insert(key);
            // The line of the earlier file is kept in the map for this message.
            if (const auto [it, added] = stored.emplace(key, entry.at.line); !added)
                Fail(entry.at, "two files are stored as " + Quoted(entry.storedName) + " (line " +
                                   std::to_string(it->second) + ")");
            // Takes over the bytes without a copy. Store later lists these objects for the
            // archive, so they have to live until then.
            files_.push_back(std::make_unique<imbedded_file>(storedText, std::move(*bytes)));
            // Done for every carried file, whatever its kind, with the path it has now, since the
            // archive does not exist yet.
            RegisterCarriedFile({entry.file, entry.storedName});
            if (entry.description) ReadModuleDescription(*entry.description, storedText, entry.descriptionAt);
        }
    }

    // The types of a second-generation library, from its description: the
    // records name the library by its stored name, which the plug-in
    // resolves in its data folder.
    void ReadModuleDescription(const std::string& path, const CString& library, TextPosition at)
    {
        std::string error;
        const std::optional<std::vector<uint8_t>> bytes = vn::win::ReadWholeFile(folder_ / path, &error);
        if (!bytes) Fail(at, "cannot read the module description " + Quoted(path) + ": " + error);
        // The view points into bytes, which has to stay alive during the call.
        ModuleDescriptions read = ReadModuleDescriptions(
            library, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (read.types.empty())
            Fail(at, "the module description " + Quoted(path) + " gives no module: " + CString(read.error).ToUtf8());
        for (auto& type : read.types) {
            // Copied out before the type is moved into the registry.
            const CString id = type->GetId();
            // Each type is registered before the next is checked, so an ID that occurs twice in
            // one XML description is refused like one that was known before.
            if (LookupModuleInfo(id))
                Fail(at, "the module description " + Quoted(path) + " names the module type " + Quoted(id) +
                             ", which is known already");
            ModuleRegistry::Instance().RegisterModule(std::move(type));
        }
    }

    // ---- the archive ----

    std::vector<uint8_t> Store()
    {
        // The list gives the order and the set only tells what is in it already. Going through the
        // set would give an order by address, which can differ from one run to the next.
        std::vector<const Module_Info*> types;
        std::set<const Module_Info*> seen;
        // Passes over objects without a type and types already listed, so a type used by ten
        // modules is written once.
        auto add = [&](const Module_Info* type) {
            if (type && seen.insert(type).second) types.push_back(type);
        };
        add(root_->GetType());
        it_doc_ob_recursive it(root_.get());
        for (it.First(); !it.IsDone(); it.Next()) add(it.Current()->GetType());
        // The list holds plain pointers while files_ keeps ownership.
        CObList files;
        for (const auto& f : files_) files.AddTail(f.get());
        CMemFile memory;
        {
            // The archive buffers what it is given, so it is closed and gone before the bytes are
            // taken from the memory file.
            CArchive ar(&memory, CArchive::store);
            WriteProjectArchive(ar, settings_, files, root_.get(), types, skins_.get());
            ar.Close();
        }
        // Empties the list without deleting the files, which belong to files_.
        files.RemoveAll();
        return memory.GetBytes();
    }

    // A boundary pin that a wire made, kept until all wires exist so that CheckBoundaries can look
    // at both of its sides.
    struct MadeBoundary {
        CPlugIO4* outside;
        const Node* container;
        std::string name;
        TextPosition at;
    };

    // Not a copy: the caller's description has to stay in place while the builder runs, as the
    // nodes point into it.
    const JsonValue& description_;
    std::filesystem::path folder_;
    DocumentSettings settings_;
    // Empty when the description gives no count, which ReadPrograms treats differently from a
    // count of 1.
    std::optional<int32_t> programCount_;
    TextPosition programCountAt_;
    // The root goes before the document that its objects name.
    std::unique_ptr<CVarnolaDocBase> document_;
    std::unique_ptr<CContainer> root_;
    // The top of the node tree. It has no parent, which is how BoundaryPins tells the patch from
    // the containers inside it.
    Node patch_;
    std::vector<MadeBoundary> madeBoundaries_;
    std::vector<std::unique_ptr<imbedded_file>> files_;
    std::unique_ptr<SkinList> skins_;
    std::set<std::u16string> storedKeys_;  // the stored names of files_, lower-cased
};

}  // namespace

std::vector<uint8_t> BuildProjectArchive(const JsonValue& description, const std::filesystem::path& folder,
                                         std::string* boundary_pins)
{
    // The builder lives for this one call, so the document and its modules go with it and only the
    // bytes and the pin list remain. boundary_pins may be null when the list is not wanted.
    return Builder(description, folder).Run(boundary_pins);
}

std::vector<CarriedFile> CarriedModuleLibraries(const JsonValue& description, const std::filesystem::path& folder)
{
    // The top-level keys are checked, but of the contents only "files" is read. Each entry there
    // has to pass the checks of ReadFileEntry, even one that is no library, and nothing is
    // registered or loaded.
    const Fields top(description, "the description", kDescriptionKeys);
    std::vector<CarriedFile> libraries;
    if (const std::vector<JsonValue>* list = top.List("files"))
        for (const JsonValue& json : *list)
            if (FileEntry entry = ReadFileEntry(json, folder); IsModuleLibraryName(entry.storedName))
                libraries.push_back({std::move(entry.file), std::move(entry.storedName)});
    return libraries;
}

bool IsModuleLibraryName(const std::string& name)
{
    // Only the last extension counts, in any case of A to Z: "Osc.VNM" is a library and
    // "osc.vnm.bak" is not. A file called just ".vnm" has no extension in the sense of the
    // standard library and is not one either.
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".vnm" || extension == ".vnp";
}

void RegisterCarriedFile(const CarriedFile& carried)
{
    // The path is made absolute from the current folder at the time of the call, so a later change
    // of folder does not affect it. LibraryTypes forms the path it searches for in the same way.
    ModuleRegistry::Instance().RegisterModuleFile(
        CString(), CString::FromUtf8(carried.stored_name),
        CString(vn::win::FromOsPath(std::filesystem::absolute(carried.file))));
}

}  // namespace vnproject
