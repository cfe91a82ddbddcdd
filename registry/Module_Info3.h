#pragma once
// The type record of one module of a second-generation module library: the
// library's file name, which parts the module has, how its GUI draws, and
// the flag word of its processing objects. Read from the project archive
// (vnproject writes it from the module's XML description); creates
// processing instances (ug_plugin3) and GUI instances through the library's
// factory. The library is loaded on the first instance request and stays
// loaded until the record goes. GUI thread.
#include <cstdint>
#include <vector>

#include "platform/win/DynamicLibrary.h"
#include "registry/Module_Info.h"
#include "vn_sdk/MpInterfaces.h"

class XmlNode;

// How the GUI instance draws.
enum GraphicsInterface : int32_t {
    GRAPHICS_NONE = 0,
    GRAPHICS_WINDOW = 1,
    GRAPHICS_COMPOSITED = 2,
};

class Module_Info3 : public Module_Info {
    DECLARE_SERIAL(Module_Info3)
public:
    // Archive creation: no library, empty file name, graphics interface 0.
    Module_Info3();
    // From the module element of a description: identity, names, flags.
    // Parameters and pins are read by ReadParameters and ReadSection.
    Module_Info3(const CString& library_file, const XmlNode& module);
    ~Module_Info3() override;

    // After the Module_Info part: int32 processing flags, int32 graphics
    // interface, the library file name, one byte each for "has a GUI part"
    // and "has a processing part".
    void Serialize(CArchive& ar) override;

    // A new panel object with its GUI instance; null without a GUI part or
    // when the library refuses.
    CObject* CreateGuiObject() override;
    // A new ug_plugin3 with its processing instance; null without a
    // processing part or when the library refuses.
    ug_base* CreateDspObject() override;
    CUG* CreateDocObject() override;
    CString GetAboutText() const override { return helpText_; }
    int GetPluginKind() const override { return 2; }

    // Description reader: the "Parameter" children of every element, the
    // pins of one section (groups to any depth). Problems are shown in
    // message boxes and reading goes on.
    void ReadParameters(const std::vector<XmlNode*>& elements);
    void ReadSection(const XmlNode& section, bool gui);

    // False, after the message, when the library cannot be loaded.
    bool LoadDll();
    // True when the library is still missing afterwards.
    bool EnsureDllLoaded();
    void FreeDll() noexcept;
    bool IsDllLoaded() const noexcept { return library_.IsOpen(); }
    // "SDK3. ID: %s. SDK V%f, %s" in an information message box.
    void ShowSdkInfo();

    int32_t GetProcessingFlags() const { return processingFlags_; }
    int32_t GetGraphicsInterface() const { return graphicsInterface_; }
    const CString& GetLibraryFileName() const { return libraryFileName_; }
    bool HasGuiPart() const { return guiPinsKnown_; }
    bool HasProcessingPart() const { return dspPinsKnown_; }

private:
    void ReadPinGroup(const std::vector<XmlNode*>& elements, bool gui);
    void ReadPin(const XmlNode& pin, bool gui);
    // The library's factory (one reference, for the caller to release);
    // null after telling why, once.
    vnmp::IMpFactory* GetFactory();
    void ReportBrokenLibrary(const char16_t* what);

    int32_t processingFlags_ = 0;
    vn::win::DynamicLibrary library_;
    CString libraryFileName_;
    CString helpText_;
    int32_t graphicsInterface_ = GRAPHICS_NONE;
};

// The registry-format text of a GUID ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}").
CString GuidToString(const vnmp::MpGuid& guid);
