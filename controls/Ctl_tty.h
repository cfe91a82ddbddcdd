#pragma once
// The console of "MIDI Monitor" and "Monitor": the last lines of text the
// audio side prints ("prnt" messages), drawn in the skin's "tty" style,
// oldest at the top. A line that starts with "<" is a command: "<CLS>"
// clears the console, any other is dropped. The lines are not stored with
// the project. GUI thread only.
#include <deque>
#include <string>
#include <string_view>

#include "controls/SelfDrawingBases.h"

class Ctl_tty : public Ctl_SelfDrawing {
    DECLARE_SERIAL(Ctl_tty)
public:
    static constexpr size_t kShownLines = 7;
    static constexpr int kLineHeight = 12;
    static constexpr int kDefaultWidth = 200;
    static constexpr int kDefaultHeight = 100;

    Ctl_tty();
    explicit Ctl_tty(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_tty(type); }

    // "prnt": one text, cut into lines at its line feeds; others go to CUG.
    void ReceiveMessage(int id, my_input_stream& stream) override;
    // Shows the pending lines, then repaints.
    void Refresh() override;
    void AddLine(std::u16string_view text);

    CSize GetDefaultSize() override { return CSize(kDefaultWidth, kDefaultHeight); }
    void OnPaint(CVisualOb* object, CDC& dc) override;

    const std::deque<std::u16string>& Lines() const { return lines_; }

private:
    std::deque<std::u16string> lines_;
    std::deque<std::u16string> pending_;
};
