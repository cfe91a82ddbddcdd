/*
 * Runs a module type whose code lives in a separate library, opened when a processing or panel
 * object is first needed. The archive supplies the ID, the pins and the library file name;
 * creation then opens the library, asks it for a factory, and has the factory make an instance
 * tied to a host object of the engine. Interfaces obtained from the library are reference counted,
 * so the order of the Release calls matters. The library must stay open as long as an instance
 * from it lives.
 */
#include "registry/Module_Info3.h"

#include <cstdio>

#include "platform/mfc/CArchive.h"
#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"
#include "registry/DocumentFactories.h"
#include "registry/ModuleDrawingCalls.h"
#include "registry/ModuleFileNames.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/MpGuiPart.h"
#include "registry/ug_plugin3.h"

IMPLEMENT_SERIAL(Module_Info3, Module_Info, 1)

namespace {

// Calls into the library never throw into the engine.
template <class Call>
int32_t Guarded(Call call) noexcept
{
    // An exception becomes MP_FAIL, so callers handle a throwing library and a refusing one on the
    // same path.
    try {
        return call();
    } catch (...) {
        return vnmp::MP_FAIL;
    }
}

void Release(vnmp::IMpUnknown* object) noexcept
{
    if (object) Guarded([&] { return object->Release(); });
}

}  // namespace

Module_Info3::Module_Info3()
{
    // The factory is a code pointer and is not archived, so a record made by an archive read gets
    // it here.
    documentFactory_ = GetDefaultDocumentFactories().second_generation;
}

Module_Info3::~Module_Info3()
{
    // The instances are gone with the graph and the panels before their type.
    FreeDll();
}

void Module_Info3::Serialize(CArchive& ar)
{
    // The base part comes first in both directions. The known-pin marks follow as one byte each,
    // because the base class does not store them and the create methods depend on them.
    Module_Info::Serialize(ar);
    if (ar.IsStoring()) {
        ar << processingFlags_ << graphicsInterface_ << libraryFileName_;
        ar << static_cast<uint8_t>(guiPinsKnown_ ? 1 : 0) << static_cast<uint8_t>(dspPinsKnown_ ? 1 : 0);
        return;
    }
    uint8_t has_gui = 0, has_dsp = 0;
    ar >> processingFlags_ >> graphicsInterface_ >> libraryFileName_;
    ar >> has_gui >> has_dsp;
    guiPinsKnown_ = has_gui != 0;
    dspPinsKnown_ = has_dsp != 0;
}

CUG* Module_Info3::CreateDocObject()
{
    return documentFactory_ ? documentFactory_(this) : nullptr;
}

bool Module_Info3::LoadDll()
{
    const CString full = ResolveModuleFileName(libraryFileName_, CString(u"vnm"));
    // The drawing calls are bound right after a successful open, before any code here asks the
    // library for a factory.
    if (library_.Open(vn::win::ToOsPath(full.view()))) {
        BindDrawingCalls(library_);
        return true;
    }
    CString text;
    text.Format(u"Can't load VN Plugin:%s. File: %s.", CString::FromUtf8(library_.Error()).GetString(),
                full.GetString());
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK | vn::win::MB_ICONERROR);
    return false;
}

// Answers true when the library is still not open, so callers treat true as failure. A failed load
// is not remembered: the next call tries again and shows the message again.
bool Module_Info3::EnsureDllLoaded()
{
    if (!library_.IsOpen()) LoadDll();
    return !library_.IsOpen();
}

void Module_Info3::FreeDll() noexcept
{
    library_.Close();
}

// The argument is a predicate set into the sentence: "does not export MP_GetFactory" gives: The
// module library "x.vnm" does not export MP_GetFactory; its module "id" is not loaded.
void Module_Info3::ReportBrokenLibrary(const char16_t* what)
{
    CString text;
    text.Format(u"The module library \"%s\" %s; its module \"%s\" is not loaded.", libraryFileName_.GetString(), what,
                GetId().GetString());
    ReportModuleLibraryProblem(text);
}

// On success the caller holds one reference and must release it. Failures are reported here, so
// callers just stop on null. The library must be open already.
vnmp::IMpFactory* Module_Info3::GetFactory()
{
    auto get_factory = library_.Find<vnmp::GetFactoryExport>(vnmp::kGetFactoryExport);
    if (!get_factory) {
        ReportBrokenLibrary(u"does not export MP_GetFactory");
        return nullptr;
    }
    void* object = nullptr;
    // The export's own answer is ignored; a null object is what marks failure, also after an
    // exception.
    Guarded([&] { return get_factory(&object); });
    auto* unknown = static_cast<vnmp::IMpUnknown*>(object);
    void* factory = nullptr;
    const int32_t answer =
        unknown ? Guarded([&] { return unknown->QueryInterface(&vnmp::IID_MP_FACTORY, &factory); }) : vnmp::MP_FAIL;
    // The first interface is no longer needed once the factory interface has been asked for, and
    // it goes on the failure path too.
    Release(unknown);
    if (answer != vnmp::MP_OK || !factory) {
        ReportBrokenLibrary(u"gives no factory (IID_MP_FACTORY)");
        return nullptr;
    }
    return static_cast<vnmp::IMpFactory*>(factory);
}

ug_base* Module_Info3::CreateDspObject()
{
    // The pin test comes first, so a type without DSP pins does not cause its library to be
    // loaded.
    if (!dspPinsKnown_ || EnsureDllLoaded()) return nullptr;
    vnmp::IMpFactory* factory = GetFactory();
    if (!factory) return nullptr;
    // The wrapper must exist before the instance, which receives its host interface during
    // creation. The unique_ptr deletes it on each early return.
    auto wrapper = std::make_unique<ug_plugin3>(this);
    const std::u16string id = GetId().str();
    void* object = nullptr;
    const int32_t answer = Guarded([&] {
        return factory->CreateInstance(id.c_str(), vnmp::MP_SUB_TYPE_AUDIO, wrapper->GetHostInterface(), &object);
    });
    if (answer != vnmp::MP_OK || !object) {
        CString text;
        text.Format(u"Fail to instansiate module audio class (%s). check RegisterPlugin() matches XML file module id",
                    GetId().GetString());
        vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK | vn::win::MB_ICONERROR);
        Release(factory);
        return nullptr;
    }
    auto* instance = static_cast<vnmp::IMpUnknown*>(object);
    void* processing = nullptr;
    const int32_t found = Guarded([&] { return instance->QueryInterface(&vnmp::IID_MP_DSP_PLUGIN, &processing); });
    // Both references are dropped before the test so that neither outcome leaks them. On success
    // the instance lives on through the processing interface, whose reference goes to the wrapper
    // with the pointer.
    Release(instance);
    Release(factory);
    if (found != vnmp::MP_OK || !processing) {
        ReportBrokenLibrary(u"makes an instance without a processing interface (IID_MP_DSP_PLUGIN)");
        return nullptr;
    }
    wrapper->SetProcessingInterface(static_cast<vnmp::IMpAudioPlugin*>(processing));
    wrapper->flags = static_cast<uint32_t>(processingFlags_);
    return wrapper.release();
}

CObject* Module_Info3::CreateGuiObject()
{
    const MpGuiFactories& factories = GetMpGuiFactories();
    if (!guiPinsKnown_) {
        // A type without GUI pins gets a placeholder only if it names no library yet declares some
        // graphics; otherwise it has no panel.
        if (libraryFileName_.IsEmpty() && graphicsInterface_ != GRAPHICS_NONE && factories.placeholder)
            return factories.placeholder(this);
        return nullptr;
    }
    if (EnsureDllLoaded()) return nullptr;
    // GRAPHICS_NONE also takes the composited route, since a type can have GUI pins without
    // drawing anything.
    const bool composited = graphicsInterface_ == GRAPHICS_NONE || graphicsInterface_ == GRAPHICS_COMPOSITED;
    auto make = composited ? factories.composited : factories.windowed;
    if (!make) return nullptr;
    vnmp::IMpFactory* factory = GetFactory();
    if (!factory) return nullptr;
    std::unique_ptr<MpGuiPart> part(make(this));
    if (!part) {
        Release(factory);
        return nullptr;
    }
    const std::u16string id = GetId().str();
    void* object = nullptr;
    const int32_t answer = Guarded([&] {
        return factory->CreateInstance(id.c_str(), vnmp::MP_SUB_TYPE_GUI, part->GetUserInterfaceHost(), &object);
    });
    Release(factory);
    if (answer != vnmp::MP_OK || !object) {
        vn::win::ShowMessageBox(
            u"Fail to instansiate module GUI class. check RegisterPlugin() matches XML file module id", u"",
            vn::win::MB_OK | vn::win::MB_ICONERROR);
        return nullptr;
    }
    auto* instance = static_cast<vnmp::IMpUnknown*>(object);
    // The local reference is dropped only after the part has been given the instance, so the
    // object is still alive while it is attached.
    part->AttachPlugin(instance);
    Release(instance);
    // The panel is fetched while the part is still owned here; after the release the returned
    // panel is all that the caller receives.
    CObject* panel = part->GetPanelObject();
    (void)part.release();
    return panel;
}

void Module_Info3::ShowSdkInfo()
{
    // These values are shown if the library is not open, as this method does not load it: version
    // -1 prints as -0.000100 with an empty text. A reported version of 30000 prints as 3.000000.
    int32_t version = -1;
    char16_t text[30] = {};
    if (library_.IsOpen()) {
        if (vnmp::IMpFactory* factory = GetFactory()) {
            Guarded([&] { return factory->GetSdkInformation(&version, 30, text); });
            // The library may fill all 30 characters, so the last one is forced to zero before the
            // text is formatted.
            text[29] = u'\0';
            Release(factory);
        }
    }
    CString message;
    message.Format(u"SDK3. ID: %s. SDK V%f, %s", GetId().GetString(), version * 0.0001, text);
    vn::win::ShowMessageBox(message.view(), u"", vn::win::MB_OK | vn::win::MB_ICONINFORMATION);
}

CString GuidToString(const vnmp::MpGuid& guid)
{
    // The result has 32 hex digits, four hyphens and two braces, 38 characters; with the closing
    // zero 39 of the 40 bytes are used. The first two bytes of data4 form the fourth group, the
    // other six the last.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                  guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                  guid.data4[6], guid.data4[7]);
    return CString::FromUtf8(text);
}
