#pragma once
// The system-wide notification codes of the observer mechanism (Notifier).
// The meaning of the untyped data argument is fixed per code. 18, 19, 20,
// 51 and 55 are reserved (accepted by some panel objects, never sent).

enum NotificationCode : int {
    NOTIFY_CHILD_CHANGED = 7,       // a container's child changed pins or name; data = the child
    NOTIFY_GONE = 8,                // the sender is going away: detach on receipt; data null
    NOTIFY_PICKED = 9,              // selected flag changed; data = the new flag (0 or 1)
    NOTIFY_TEXT = 10,               // display text changed; data = the new wide text
    NOTIFY_SCROLLED = 13,           // sent with a null sender; data = int32 (x, y) scroll position
    NOTIFY_CHILD_ADDED = 17,        // a child was added to a container; data = the child
    NOTIFY_REDRAW = 28,             // a self-drawn face must be repainted; data null
    NOTIFY_VALUE = 31,              // a parameter's value changed; data 0 or 1 (flagged variant)
    NOTIFY_RECT = 35,               // rectangle changed; data = view kind (128, 256) or 0 for wires
    NOTIFY_HIGHLIGHT = 36,          // a wire lies on a feedback loop; data null
    NOTIFY_PARAMETER_CHANGED = 38,  // another parameter property changed; data null
    NOTIFY_SPARE_HIDDEN = 44,       // data = pointer to a container's hide-spare flag byte
    NOTIFY_SDK_DATA = 60,           // data = pointer to {int32 id, int32 size, bytes*}
    NOTIFY_GROUP_MOVED = 62,        // data = pointer to int32 (dx, dy)
};
