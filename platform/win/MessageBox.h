#pragma once
// Message boxes go to one process-wide sink. The default sink writes the
// title, the icon kind and the text to standard error and answers IDOK; a GUI
// sink or a test sink may replace it. Showing never takes a lock, so no
// thread ever waits for another one here (the audio thread still sends its
// boxes to the GUI thread as messages; a dialog sink would block).

#include <cstdint>
#include <string_view>

namespace vn::win {

// Type word: buttons in the low 4 bits, icon in bits 4 to 7 (Win32 values).
inline constexpr std::uint32_t MB_OK = 0x00;
inline constexpr std::uint32_t MB_OKCANCEL = 0x01;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x02;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr std::uint32_t MB_YESNO = 0x04;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x05;
inline constexpr std::uint32_t MB_TYPEMASK = 0x0F;
inline constexpr std::uint32_t MB_ICONHAND = 0x10;
inline constexpr std::uint32_t MB_ICONSTOP = MB_ICONHAND;
inline constexpr std::uint32_t MB_ICONERROR = MB_ICONHAND;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr std::uint32_t MB_ICONASTERISK = 0x40;
inline constexpr std::uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr std::uint32_t MB_ICONMASK = 0xF0;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class MessageIcon { None, Error, Question, Warning, Information };

MessageIcon IconOf(std::uint32_t type) noexcept;
// "none", "error", "question", "warning" or "information".
const char* IconName(MessageIcon icon) noexcept;

struct MessageBoxRequest {
    std::u16string_view text;
    std::u16string_view title;
    std::uint32_t type = MB_OK;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows one box and returns the answer (IDOK, ...). May be called on any
    // thread and must not throw.
    virtual int Show(const MessageBoxRequest& request) noexcept = 0;
};

// Installs `sink` (null: the default sink) and returns the one it replaces
// (null when that was the default). Returns only after every call still
// running on the replaced sink has finished, so the caller may destroy it.
// Must not be called from inside a sink's Show.
MessageSink* SetMessageSink(MessageSink* sink) noexcept;

// What the default sink does: writes "[message box, <icon>] <title>:
// <text>" to standard error and answers IDOK (for sinks that pass boxes on).
// Any thread.
int ShowOnStandardError(const MessageBoxRequest& request) noexcept;

// Shows a box through the installed sink. Any thread.
int ShowMessageBox(std::u16string_view text, std::u16string_view title = {}, std::uint32_t type = MB_OK) noexcept;

}  // namespace vn::win
