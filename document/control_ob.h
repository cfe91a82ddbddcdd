#pragma once
// Older document classes of panel controls, met only in archives: a module
// with a panel rectangle and a reference to another document object
// (control_ob_base), and one that also carries a list of records it no
// longer uses (control_ob).
#include <cstdint>

#include "document/CUG.h"

class control_ob_base : public CUG {
    DECLARE_SERIAL(control_ob_base)

public:
    control_ob_base() = default;

    void Serialize(CArchive& ar) override;
    // Kind 128 is the panel rectangle; SetRect passes every kind on to CUG,
    // which keeps kind 256.
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;

    CDocOb* GetReference() const { return reference_; }

    static constexpr DocRect kDefaultPanelRect{0, 0, 20, 20};

private:
    DocRect panel_rect_ = kDefaultPanelRect;
    CDocOb* reference_ = nullptr;  // not owned
};

class control_ob : public control_ob_base {
    DECLARE_SERIAL(control_ob)

public:
    control_ob() = default;

    // After the base part, records of a first int32 and, while it is not -1,
    // two more; all read and dropped. Stored as the empty list (-1).
    void Serialize(CArchive& ar) override;
    bool GetFeature(int32_t, FeatureInfo&) override { return false; }
    void CreatePanelObject(CVisualOb*, GuiPinOwnerMap*) override {}

    static constexpr int32_t kEndOfRecords = -1;
};
