#pragma once
// Value mappers of film-strip faces: a CMyBmpCtrl shows and sets its value
// through one. control_mapper_bmc_enum ties a face to an enumerated
// parameter: as a radio button of one entry (mode 0), a step button to the
// next (1) or previous (-1) entry, or a rotary switch over the whole list
// (3). The face owns its mapper. GUI thread only.

#include "document/ParamWatcher.h"
#include "platform/text/CString.h"

class CMyBmpCtrl;
class generic_parameter;

class control_mapper {
public:
    control_mapper() = default;
    control_mapper(const control_mapper&) = delete;
    control_mapper& operator=(const control_mapper&) = delete;
    virtual ~control_mapper() = default;
};

class control_mapper_bmc : public control_mapper {
public:
    // The face was operated: its new position 0..1.
    virtual void SetValue(float value) = 0;
    // The position the face shall show, 0..1.
    virtual float GetValue() { return 0.0f; }
    // A context-menu command of the face, with its view kind.
    virtual void OnContextMenuCommand(int /*id*/, int /*view_kind*/) {}
    virtual void GetHint(CString& hint) { hint.Empty(); }

    // The face attaches itself when it is built with the mapper (not owned).
    void SetControl(CMyBmpCtrl* control) { control_ = control; }
    CMyBmpCtrl* GetControl() const { return control_; }

protected:
    CMyBmpCtrl* control_ = nullptr;
};

class control_mapper_bmc_enum : public control_mapper_bmc, public ParamWatcher {
public:
    enum Mode : int {
        kModePrevious = -1,
        kModeEntry = 0,
        kModeNext = 1,
        kModeRotary = 3,
    };

    // entry: the decimal value of the entry a radio button stands for
    // (empty for the other modes). Starts watching the parameter.
    control_mapper_bmc_enum(generic_parameter* parameter, int mode, const CString& entry);

    void SetValue(float value) override;
    float GetValue() override;
    void GetHint(CString& hint) override;
    void OnParameterValue() override;

    int GetMode() const { return mode_; }

private:
    bool IsEntrySelected();
    // The list position of the parameter's value over the list, 0..1.
    float ListPosition();
    // Moves the parameter to the next or previous entry, wrapping at the
    // ends; a value not in the list goes to the first (next) or last
    // (previous) entry; an empty list changes nothing.
    void StepEntry(bool forward);

    int mode_;
    CString entry_;
    float last_position_ = 0.0f;  // rotary: the position last set by the face
    bool has_last_position_ = false;
    bool setting_ = false;  // the parameter is being set from the face
};
