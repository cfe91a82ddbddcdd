#pragma once
// A module type: its unique ID, names, factories, flags, pin descriptions and
// patch-parameter records. The registry owns one per ID; records read from a
// project either become the registry's entry or are surplus copies.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/ParameterDescriptionRecord.h"
#include "registry/RegistrationRecords.h"

class CArchive;

class Module_Info : public CObject {
    DECLARE_SERIAL(Module_Info)
public:
    // Archive creation: empty ID, not registered.
    Module_Info();
    // An empty entry for an ID, filled later by a static record.
    explicit Module_Info(const CString& id);
    // Registration constructor: adds MI_PINS_FROM_DSP, defaults the document
    // factory to CUG::CreateInstance and learns the pins from one temporary
    // processing object.
    Module_Info(const CString& id, int nameResId, int groupResId, DocFactory documentFactory,
                DspFactory processingFactory, int flags);
    Module_Info(const Module_Info&) = delete;
    Module_Info& operator=(const Module_Info&) = delete;
    ~Module_Info() override;

    // Both directions: the engine reads records from projects; the packing
    // tool and tests write them.
    void Serialize(CArchive& ar) override;

    virtual CString GetId() const { return id_; }
    virtual CObject* CreateGuiObject();
    virtual ug_base* CreateDspObject();
    virtual CUG* CreateDocObject();
    virtual CString GetGroupName() const;
    virtual CString GetName() const;
    virtual CString GetAboutText() const { return CString(); }
    virtual int GetPluginKind() const { return 0; }

    bool PinsKnown() const { return dspPinsKnown_ || guiPinsKnown_; }
    bool HasNoGraphics() const { return (flags_ & MI_NO_GRAPHICS) != 0; }
    InterfaceObject* FindPin(int index) const;
    InterfaceObject* FindGuiPin(int index) const;
    ParameterDescriptionRecord* FindParameter(int id) const;
    InterfaceObject* GetPinByPosition(int n) const;
    InterfaceObject* GetGuiPinByPosition(int n) const;
    ParameterDescriptionRecord* GetParameterByPosition(int n) const;
    ParameterDescriptionRecord* GetOrAddParameter(int id);
    void AddParameterFromPin(InterfaceObject* pin);
    // Lists the pins of a processing object (then deletes it).
    void ScanDspPins(ug_base* object);
    // Numbers a processing class's pin list into the DSP pin map.
    void AddDspPins(InterfaceObjectList& pins);
    void LearnPins();
    void InitFromRecord(const ModuleRegistration& record);
    void InitFromDspRecord(const DspModuleRegistration& record);
    void InitFromGuiModule(const GuiModuleDescription& description, GuiPinCallback pinCallback,
                           GuiObjectFactory guiFactory);
    void ClearPinsAndParameters();
    CString GetHelpUrl() const { return helpUrl_; }

    int GetFlags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    bool IsRegistered() const { return registered_; }
    void SetRegistered(bool registered) { registered_ = registered; }
    int GetNameResourceId() const { return nameResId_; }
    int GetGroupResourceId() const { return groupResId_; }
    void SetNameText(const CString& text) { nameText_ = text; }
    void SetGroupText(const CString& text) { groupText_ = text; }
    void SetHelpUrl(const CString& url) { helpUrl_ = url; }
    DocFactory GetDocumentFactory() const { return documentFactory_; }
    void SetDocumentFactory(DocFactory factory) { documentFactory_ = factory; }
    void SetProcessingFactory(DspFactory factory) { processingFactory_ = factory; }

    // True when the description is one of this record's own.
    bool OwnsDescription(const InterfaceObject* description) const { return OwnerOf(description) == this; }
    // The record that owns a description; null for descriptions no record
    // holds (pin copies, pin lists).
    static Module_Info* OwnerOf(const InterfaceObject* description);
    // Makes the process-wide table behind OwnerOf; the registry calls it
    // before it exists, so the table outlives every record.
    static void PrepareSharedTables();

    using PinMap = std::map<int, std::unique_ptr<InterfaceObject>>;
    using ParameterMap = std::map<int, std::unique_ptr<ParameterDescriptionRecord>>;
    const PinMap& DspPins() const { return dspPins_; }
    const PinMap& GuiPins() const { return guiPins_; }
    const ParameterMap& Parameters() const { return parameters_; }
    // Enters a description under a key; a key already present keeps its
    // first entry and the new description is deleted.
    void InsertDspPin(int key, std::unique_ptr<InterfaceObject> pin);
    void InsertGuiPin(int key, std::unique_ptr<InterfaceObject> pin);

protected:
    bool guiPinsKnown_ = false;
    bool dspPinsKnown_ = false;
    DocFactory documentFactory_ = nullptr;
    DspFactory processingFactory_ = nullptr;
    GuiObjectFactory guiFactory_ = nullptr;
    CString id_;
    int32_t nameResId_ = 0;
    int32_t groupResId_ = 0;
    int32_t flags_ = 0;
    CString nameText_;
    CString groupText_;
    CString helpUrl_;
    PinMap guiPins_;
    PinMap dspPins_;
    ParameterMap parameters_;
    bool registered_ = false;
    // Descriptions read from an archive under a key already taken: kept
    // alive, since loaded pins may point at them.
    std::vector<std::unique_ptr<InterfaceObject>> unmapped_;

private:
    void Claim(InterfaceObject* description);
};
