#pragma once
// The document side of a panel control module: a module whose value (the
// variable of its GUI "patchValue" output pin) is offered to panel widgets
// as a generic_parameter. It keeps its own panel rectangle, decides whether
// its value follows program changes, offers the "Hint" pin as tool tip and
// asks the panel to rebuild it when a pin that shapes its look changes.
// GUI thread only.
#include <cstdint>

#include "document/CUG.h"
#include "document/DocRect.h"
#include "parameters/generic_parameter.h"
#include "registry/IPlug.h"

class CControl : public CUG, public generic_parameter {
    DECLARE_SERIAL(CControl)
public:
    static constexpr int32_t kDefaultPatchCount = 128;

    // Archive creation: no module description until loading fills it.
    CControl();
    explicit CControl(Module_Info* type);

    // CUG: the module part, then the 16-byte panel rectangle (both ways; a
    // short read is the archive's end-of-file error).
    void Serialize(CArchive& ar) override;
    // The panel rectangle for VIEW_PANEL; other views are CUG's.
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    void SetTitle(const CString& title) override;
    bool ShowTitleOnPanel() override { return true; }
    void PassPlugValueToDsp(IPlug* pin) override;
    // The panel view's module builder (CreateVisuals) asks here for the
    // control's widgets, made in the given visual; each control builds its
    // own face, the base none.
    void CreatePanelObject(CVisualOb*, GuiPinOwnerMap*) override {}

    // Value operations; patch is a program index, -1 the current program.
    // Sends NOTIFY_VALUE to the value's listeners: data 0 from a setter, 1
    // otherwise.
    virtual void NotifyValueChanged(bool from_setter);
    virtual void SetEnumValue(int /*patch*/, int /*value*/) {}
    virtual void SetFloatValue(int /*patch*/, double /*value*/) {}
    // DT_ENUM: the text's leading integer; DT_DOUBLE, DT_FLOAT: its leading
    // number; other datatypes ignore it.
    virtual void SetValueText(int patch, const CString& text);
    virtual float GetFloatValue(int /*patch*/) { return 0.0f; }
    virtual int GetEnumValue(int /*patch*/) { return 0; }
    // DT_ENUM: "%d"; DT_DOUBLE, DT_FLOAT: three decimals below 1, two below
    // 100, else one; other datatypes: "UnSupported Datatype".
    virtual CString GetValueText(int patch);
    virtual void SetText(const CString&) {}
    virtual void NotifyChanged() { NotifyValueChanged(false); }

    // generic_parameter
    CString GetValueText() override { return GetValueText(-1); }
    void SetValueText(const CString& text) override { SetValueText(-1, text); }
    CString GetLabel() override { return GetTitle(); }
    void SetLabel(const CString& label) override { SetTitle(label); }
    int GetDatatype() override { return datatype_; }
    CString GetEnumList() override { return CString(); }
    // The "Hint" pin's setting; empty without that pin.
    void GetHint(CString& hint) override;
    bool IsPerPatch() { return GetPatchCount() > 1; }
    bool IsEditable() override { return true; }

    // Programs the value is kept for: the field, capped at 1 unless the
    // module has an "Ignore Program Change" pin set to anything but "1".
    int GetPatchCount();
    // The parent container's program when the value is kept per program;
    // otherwise 0.
    int GetCurrentPatch();
    void SetFirstPatchValueText(const CString& text);
    // The parent container tells its panel to build this module again.
    void RebuildPanel();

    int32_t GetPatchCountField() const { return patch_count_; }
    const DocRect& GetPanelRect() const { return panel_rect_; }

protected:
    // A pin's setting read as an integer; fallback without the pin.
    int PinSettingAsInt(const CString& name, int fallback) const;
    // The typed variable of the GUI pin with that id; null when the module
    // has no such pin or the pin holds another type.
    template <class V>
    V* PinVariable(int pin_id) const
    {
        IPlug* pin = FindPlugById(pin_id);
        return pin ? dynamic_cast<V*>(pin->GetGuiVariable()) : nullptr;
    }
    // Variables of the owner-edited kind report value edits here; the name
    // keeps the module's handling.
    bool IsNameFeature(const generic_feature* feature) const { return feature == &name_; }

    int32_t patch_count_ = kDefaultPatchCount;
    int32_t datatype_ = DT_DOUBLE;
    DocRect panel_rect_;
};

// The value-showing controls answer every edit of their value variable (from
// patch memory, host automation or the audio side) by telling their
// watchers; the module name keeps the module's own handling.
template <class Base>
class ValueEchoingControl : public Base {
public:
    using Base::Base;
    void OnFeatureEdited(generic_feature* feature) override
    {
        if (this->IsNameFeature(feature))
            Base::OnFeatureEdited(feature);
        else
            this->NotifyValueChanged(true);
    }
};
