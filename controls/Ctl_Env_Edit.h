#pragma once
// Document side and panel face of "Multistage Env": the envelope drawn as a
// line through one point per segment. Points are dragged, the time axis
// zoomed and panned, segments inserted, deleted and marked as sustain from
// the context menu. The segments are the control's value text, kept per
// program; the processing objects get them as published tables
// (EnvelopeSegmentTable.h). GUI thread only.
#include <vector>

#include "controls/SelfDrawingBases.h"
#include "document/GuiBindingTypes.h"
#include "modules/generators/EnvelopeSegmentTable.h"

// One point of the envelope.
struct env_seg {
    float level = 0.0f;  // -1 to 1; 1 is 10 V
    float time = 0.0f;   // the segment's end, seconds from the start
};

class Ctl_Env_Edit : public ValueEchoingControl<Ctl_SelfDrawing>, public EnvelopeSegmentSource {
    DECLARE_SERIAL(Ctl_Env_Edit)
public:
    static constexpr const char16_t* kDefaultEnvelope = u"(0.1,1.0)S(0.4,0.8)(1.0,0.0)";
    enum Command { kDeleteSegment = 35057, kInsertSegment = 35058, kSustainSegment = 35059 };
    enum RepeatMode { kRepeatNone, kZoomOut, kZoomIn, kPushEarlier, kPushLater };
    static constexpr float kInitialSpan = 3.0f;
    // The zoom's limits: 10 ms to 1000 s across the face.
    static constexpr float kMinimumSpan = 0.01f;
    static constexpr float kMaximumSpan = 1000.0f;
    static constexpr float kZoomFactor = 1.1f;
    static constexpr int kZoomButtonsWidth = 24;
    static constexpr int kZoomButtonsHeight = 11;

    Ctl_Env_Edit();
    explicit Ctl_Env_Edit(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_Env_Edit(type); }

    void Serialize(CArchive& ar) override;
    ug_base* CreateDspModule() override;
    void OnMenuCommand(int data, int command) override;
    bool OnIdle() override;

    // The value text (program -1 the current one) in the GUI pin.
    using CControl::GetValueText;
    using CControl::SetValueText;
    CString GetValueText(int patch) override;
    void SetValueText(int patch, const CString& text) override;
    void NotifyValueChanged(bool from_setter) override;

    // hasOwnerDrawn
    void OnLButtonDown(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnMouseMove(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnKeyDown(CVisualOb* face, int key, int repeat, int flags) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;
    void BuildContextMenu(CVisualOb* face, IContextMenuBuilder* builder, int x, int y) override;
    CSize GetDefaultSize() override { return CSize(100, 50); }

    // EnvelopeSegmentSource: any thread.
    EnvelopeTableExchange& SegmentTables() noexcept override { return tables_; }

    // The segments from the value text; the default envelope for an empty one.
    void ParseSegments();
    // The segment text of the list.
    CString SegmentText() const;
    // The processing side's table of the list: one record per segment, then
    // the closing record.
    std::vector<EnvSegmentRecord> BuildSegmentTable() const;
    // Publishes the table to the processing objects (only while there are any).
    void PublishSegmentTable();
    // The segment whose point lies at (x, y) of a face of that size; -1 none.
    int HitTestSegment(int x, int y, int width, int height) const;
    void MoveSelectedSegment(float dt, float dl);

    const std::vector<env_seg>& Segments() const { return segments_; }
    int Selected() const { return selected_; }
    int Sustain() const { return sustain_; }
    float Span() const { return span_; }
    float Scroll() const { return scroll_; }
    int Repeat() const { return repeat_; }

private:
    static void ParseInto(const CString& text, std::vector<env_seg>& segments, int& sustain);
    GuiTextVariable* Value() const;
    CSize FaceSize(CVisualOb* face) const;
    void Redraw() { Repaint(); }
    void SetSpan(float span);
    void WriteValueText();

    EnvelopeTableExchange tables_;
    std::vector<env_seg> segments_;
    int selected_ = -1;
    int sustain_ = -1;
    bool dragging_ = false;
    float span_ = kInitialSpan;
    float scroll_ = 0.0f;
    int repeat_ = kRepeatNone;
    int last_x_ = 0;
    int last_y_ = 0;
    float edge_step_ = 0.0f;
    CSize face_size_{100, 50};  // of the face last pressed or painted
    CVisualOb* captured_ = nullptr;
};
