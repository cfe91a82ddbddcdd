#pragma once
// Forwarding base of every decorator of a pin's description chain, and of
// the pin itself (the pin holds the head of its chain as "inner").
#include "platform/mfc/CObject.h"
#include "registry/IPlugDescriptionDecorator.h"

class CArchive;

class PlugDescriptionDecorator : public IPlugDescriptionDecorator, public CObject {
    DECLARE_SERIAL(PlugDescriptionDecorator)
public:
    PlugDescriptionDecorator() = default;
    explicit PlugDescriptionDecorator(IPlugDescriptionDecorator* inner) : inner_(inner) {}
    PlugDescriptionDecorator(const PlugDescriptionDecorator&) = delete;
    PlugDescriptionDecorator& operator=(const PlugDescriptionDecorator&) = delete;

    bool HasEditableValue(IPlug* p) override;
    bool IsAutoRenameActive(IPlug* p) override;
    bool AcceptsAnotherWire(IPlug* p) override;
    bool IsRemovable(IPlug* p) override;
    bool ReservedQuery1(IPlug* p) override;
    bool NeedsInitialValue(IPlug* p) override;
    bool IgnorePatchChange(IPlug* p) override;
    bool IsVisible(IPlug* p) override;
    bool IsFilename(IPlug* p) override;
    bool IsSpare(IPlug* p) override;
    bool IsVariablePin(IPlug* p) override;
    bool AutoRename(IPlug* p) override;
    bool IsStored(IPlug* p) override;
    bool IsHostControl(IPlug* p) override;
    bool IsPolyphonic(IPlug* p) override;
    bool IsPolyphonicGate(IPlug* p) override;
    bool ReservedQuery2(IPlug* p) override;
    int GetParameterId(IPlug* p) override;
    int GetParameterField(IPlug* p) override;
    CString GetHostControlName(IPlug* p) override;
    bool IsUiCommunication(IPlug* p) override;
    bool IsDspGuiPin(IPlug* p) override;
    bool IsDspAndUi(IPlug* p) override;
    bool IsMinimised(IPlug* p) override;
    bool AutoConfigureParameter(IPlug* p) override;
    bool IsIoPlug(IPlug* p) override;
    bool IsDirectionOpen(IPlug* p) override;
    bool IsValueOutput(IPlug* p) override;
    bool AutoDuplicate(IPlug* p) override;
    bool ChecksListCompatibility(IPlug* p) override;
    bool IsPrivate(IPlug* p) override;
    bool IsAutoEnumList(IPlug* p) override;
    bool ReservedQuery3(IPlug* p) override;
    bool ReservedQuery4(IPlug* p) override;
    CString GetValueText(IPlug* p) override;
    CString GetName(IPlug* p) override;
    int GetDatatype(IPlug* p) override;
    CString GetNotes(IPlug* p) override;
    CString GetFileExtension(IPlug* p) override;
    CString GetDefault(IPlug* p) override;
    std::pair<int, int> ReservedPair(IPlug* p) override;
    CString GetEnumList(IPlug* p) override;
    int GetDirection(IPlug* p) override;
    UPlug* GetDspPlug(IPlug* p) override;
    CString GetDescriptionText(IPlug* p) override;
    ValueRange GetValueRange(IPlug* p) override;
    CString GetUnitText(IPlug* p) override;
    CObject* GetCObject() override;
    void SetDefault(IPlug* p, const CString& text) override;
    void UpdateDefault(IPlug* p, const CString& text) override;
    void SetName(IPlug* p, const CString& text) override;
    void Hook1(IPlug* p, int value) override;
    void Hook2(IPlug* p, int value) override;
    void OnWireAdded(IPlug* p, CLine2* wire) override;
    void OnRemoving(IPlug* p) override;
    void DisconnectGuiBinding(IPlug* p) override;
    void Release(IPlug* p) override;
    void Attach(IPlug* p, bool loaded) override;
    void Hook3(IPlug* p, int value) override;
    void Hook4(IPlug* p, int value) override;
    void Hook5(IPlug* p) override;
    void Hook6(IPlug* p, int a, int b) override;
    void ConnectGuiBinding(IPlug* p) override;
    int GetPlugId(IPlug* p) override;
    void SetPlugId(IPlug* p, int id) override;
    generic_feature* GetGuiVariable(IPlug* p) override;
    generic_control* GetGuiControl(IPlug* p) override;
    int GetDecoratorOrder() override { return DECORATOR_ORDER_ROOT; }
    ~PlugDescriptionDecorator() override;
    IPlugDescriptionDecorator* GetInner() override { return inner_; }
    void SetInner(IPlugDescriptionDecorator* inner) override { inner_ = inner; }

    // Archive form: the inner element as an archived object.
    void Serialize(CArchive& ar) override;

    // Far more elements than the four decorator kinds can make.
    static constexpr int kMaxChainLength = 64;

protected:
    // Not owned by the decorator: the pin releases the chain as a whole.
    IPlugDescriptionDecorator* inner_ = nullptr;
};

// Reads one archived chain element (any class derived from the description
// interface, or null); a different class raises the archive's bad-class error.
IPlugDescriptionDecorator* ReadDescriptionElement(CArchive& ar);
void WriteDescriptionElement(CArchive& ar, IPlugDescriptionDecorator* element);
// Called by every chain element that can be claimed when it is destroyed.
void ForgetChainClaim(const IPlugDescriptionDecorator* element);
// Makes the process-wide claim table; the start-up calls it before anything
// that holds chains exists, so the table is destroyed after them.
void PrepareDescriptionClaims();
