#pragma once
// Document side and panel face of "KeyBoard": a piano keyboard played with
// the mouse or the computer keys, with a latch that keeps keys down until
// they are pressed again. Key changes go to the processing module as UI
// notifications. Ctl_Keyboard is the older panel class, kept so that
// projects holding one still load. GUI thread only.
#include <array>
#include <cstdint>

#include "controls/SelfDrawingBases.h"

class Ctl_Keyboard : public Ctl_SelfDrawing {
    DECLARE_SERIAL(Ctl_Keyboard)
public:
    Ctl_Keyboard() = default;
};

class Ctl_Keyboard2 : public CUG, public hasOwnerDrawn {
    DECLARE_SERIAL(Ctl_Keyboard2)
public:
    static constexpr int kFirstWhiteNote = 36;
    static constexpr int kLatchCorner = 10;  // the corner up to this x and y toggles the latch
    static constexpr int kNoteOn = 3;
    static constexpr int kNoteOff = 4;

    Ctl_Keyboard2();
    explicit Ctl_Keyboard2(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_Keyboard2(type); }

    // The module part, then the panel rectangle.
    void Serialize(CArchive& ar) override;
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* unused) override;
    bool ShowTitleOnPanel() override { return true; }
    void ForgetDspModule() override;

    void OnLButtonDown(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnMouseMove(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnKeyDown(CVisualOb* face, int key, int repeat, int flags) override;
    void OnKeyUp(CVisualOb* face, int key, int repeat, int flags) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;
    void OnPanelObjectCreated(CVisualOb* face) override;
    CSize GetDefaultSize() override { return CSize(120, 19); }

    // The note under (x, y) of a face of that size, 0 to 127.
    static int NoteFromPoint(int x, int y, int width, int height);
    // The note of a computer key; -1 for none.
    static int NoteOfKey(int key);

    bool Latch() const { return latch_; }
    bool IsDown(int note) const { return note >= 0 && note < 128 && keys_[static_cast<size_t>(note)] != 0; }
    const DocRect& GetPanelRect() const { return panel_rect_; }

private:
    CSize FaceSize(CVisualOb* face) const;
    void Press(int note);
    void Release(int note);
    void Post(int code, int note);

    DocRect panel_rect_;
    bool latch_ = false;
    int last_note_ = -1;
    std::array<uint8_t, 128> keys_{};
};
