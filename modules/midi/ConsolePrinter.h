#pragma once
// Text for a module's panel console: each call sends one "prnt" message to
// the module's own handle on the audio-to-GUI queue (int32 character count,
// then the UTF-16 text). A message goes only into the queue's ring, never
// into its overflow queue, which grows on the heap: when the ring lacks room
// the text is dropped and counted, and the count is printed before the next
// text that fits. However fast a module prints, the queue stays bounded.
// Audio thread (while the engine opens, the GUI thread); no allocation.
#include <string_view>

class ug_base;

class ConsolePrinter {
public:
    // False when the text was dropped.
    bool Print(ug_base& module, std::u16string_view text) noexcept;
    // Texts dropped since the last one shown.
    int Dropped() const noexcept { return dropped_; }

private:
    static bool Send(ug_base& module, std::u16string_view text) noexcept;

    int dropped_ = 0;
};
