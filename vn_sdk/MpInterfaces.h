#pragma once
// The second-generation module interface: a library exports MP_GetFactory
// and makes its module instances through a factory; engine and library then
// talk through the abstract classes below. Each is a binary interface: no
// virtual destructor, method n is vtable slot n, the object pointer comes
// first. Every method answers 0 for done, -1 for failure and -2 for an
// interface it does not serve; results come through out pointers. Text is
// UTF-16 (char16_t), zero-terminated. The engine's host objects count no
// references: AddRef and Release on them answer 0 and change nothing.
//
// A module's pins and parameters are not listed by the library: they come
// from its XML description, which the project carries as a module type.
#include <cstdint>

namespace vnmp {

struct MpGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(MpGuid) == 16);

// 0 when equal, field by field.
constexpr int CompareGuid(const MpGuid& a, const MpGuid& b) noexcept
{
    if (a.data1 != b.data1) return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2) return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3) return a.data3 < b.data3 ? -1 : 1;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return a.data4[i] < b.data4[i] ? -1 : 1;
    return 0;
}
constexpr bool GuidsEqual(const MpGuid& a, const MpGuid& b) noexcept
{
    return CompareGuid(a, b) == 0;
}

inline constexpr MpGuid IID_IMpUnknown = {0x00000000, 0x0000, 0xC000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr MpGuid IID_MP_FACTORY = {0x9A7904B7, 0x7F7F, 0x4D61, {0xB5, 0x58, 0xC1, 0xA6, 0x69, 0x5B, 0xB6, 0x38}};
inline constexpr MpGuid IID_MP_DSP_PLUGIN = {
    0x2B0DFC7E, 0xA539, 0x49CD, {0xB7, 0x2D, 0x32, 0xFF, 0x9D, 0xF0, 0xD9, 0xE4}};
inline constexpr MpGuid IID_IMpHost = {0x4F1B532F, 0x3C46, 0x4927, {0xA4, 0x98, 0x61, 0x48, 0x67, 0x42, 0x5B, 0xE7}};
inline constexpr MpGuid IID_MP_GUI_PLUGIN = {
    0xCACB3203, 0x4A57, 0x4209, {0x9E, 0x00, 0x0C, 0x4B, 0x95, 0x04, 0x57, 0xF6}};
inline constexpr MpGuid IID_MP_GRAPHICS_COMPOSITED = {
    0x0157347B, 0x3FD3, 0x4CEE, {0x94, 0x7E, 0x88, 0xF6, 0x94, 0x34, 0x92, 0x54}};
inline constexpr MpGuid IID_MP_GRAPHICS_WINDOW = {
    0x76FAC807, 0x0C89, 0x465D, {0x9F, 0xAF, 0x49, 0xB1, 0x2D, 0x96, 0x41, 0x18}};
inline constexpr MpGuid IID_IMpUserInterfaceHost = {
    0x174F9DDC, 0x1850, 0x40DB, {0xBA, 0xF0, 0xE0, 0xB4, 0x1D, 0x07, 0x96, 0x45}};
inline constexpr MpGuid IID_COMPOSITED_GRAPHICS_HOST = {
    0x2A3F4D28, 0x52C5, 0x4A31, {0xBF, 0x85, 0xB7, 0x98, 0x53, 0x26, 0x5F, 0x65}};
inline constexpr MpGuid IID_WINDOW_GRAPHICS_HOST = {
    0xE52FAA41, 0x42C3, 0x40A6, {0xA1, 0x1A, 0xE6, 0x9D, 0xB3, 0x35, 0xCE, 0x50}};
inline constexpr MpGuid IID_WINDOW_GRAPHICS_HOST2 = {
    0xB1EFF8C9, 0x9ADC, 0x450B, {0xBC, 0xD6, 0xD3, 0x59, 0xCF, 0xDC, 0x82, 0x75}};

inline constexpr int32_t MP_OK = 0;
inline constexpr int32_t MP_FAIL = -1;
inline constexpr int32_t MP_NOSUPPORT = -2;

// The host's name and version as the engine tells them.
inline constexpr char16_t kHostName[] = u"Varnola";
inline constexpr int32_t kHostVersion = 119120;

// create-instance kinds.
inline constexpr int32_t MP_SUB_TYPE_AUDIO = 0;
inline constexpr int32_t MP_SUB_TYPE_GUI = 1;

// Datatype codes of pins (as in the description's "datatype" words).
enum MpDatatype : int32_t {
    MP_ENUM = 0,    // a 16-bit value, sent as int32
    MP_STRING = 1,  // UTF-16 units, no terminator
    MP_MIDI = 2,
    MP_DOUBLE = 3,
    MP_BOOL = 4,  // sent as int32 (GUI pins: 1 byte)
    MP_AUDIO = 5,
    MP_FLOAT = 6,
    MP_INT = 8,
    MP_BLOB = 10,
};

// The timed events handed to process, linked through next in time order
// and ended by null. time counts samples from the start of the call. Data
// of a pin value or a MIDI message: parm2 bytes, inline in parm3 when parm2
// is 4 or less, else at extra. parm1 is the pin id. Pin values travel as
// bool and enum: int32; int and float: 4 bytes; double: 8; text: its UTF-16
// units; blob: its bytes (SetPin takes the same forms). Inputs get their
// first values as events too.
enum MpEventType : int32_t {
    MP_EVENT_PIN_SET = 100,
    MP_EVENT_PIN_STREAMING_START = 101,
    MP_EVENT_PIN_STREAMING_STOP = 102,
    MP_EVENT_MIDI = 103,
};

struct MpEvent {
    int32_t time;
    int32_t type;
    int32_t parm1;
    int32_t parm2;
    intptr_t parm3;
    int32_t parm4;
    uint8_t* extra;
    MpEvent* next;
};
static_assert(sizeof(MpEvent) == 48);

// A rectangle handed to a GUI: top, bottom, left, right.
struct MpRect {
    int32_t top, bottom, left, right;
};
struct MpSize {
    int32_t width, height;
};
struct MpPoint {
    int32_t x, y;
};
// A font style of the panel's skin.
struct MpFontInfo {
    int32_t size;
    int32_t colour;
    int32_t background;  // -1: none
    int32_t style;
    int32_t character_height;
};

class IMpUnknown {
public:
    virtual int32_t QueryInterface(const MpGuid* iid, void** object) = 0;  // 0
    virtual int32_t AddRef() = 0;                                          // 1
    virtual int32_t Release() = 0;                                         // 2
};

class IMpFactory : public IMpUnknown {
public:
    // kind MP_SUB_TYPE_AUDIO or MP_SUB_TYPE_GUI; host is the engine's host
    // object for the new instance (IMpHost or IMpUserInterfaceHost).
    virtual int32_t CreateInstance(const char16_t* unique_id, int32_t kind, IMpUnknown* host,
                                   void** object) = 0;                                           // 3
    virtual int32_t GetSdkInformation(int32_t* version, int32_t max_chars, char16_t* text) = 0;  // 4
};

// A file the engine opened for the module, read only. Not reference
// counted: Close deletes it.
class IProtectedFile {
public:
    virtual int32_t Close() = 0;                            // 0
    virtual int32_t GetSize(int32_t* size) = 0;             // 1
    virtual int32_t Read(char* buffer, int32_t bytes) = 0;  // 2: -1 when fewer bytes were read
};

// The processing part of an instance (IID_MP_DSP_PLUGIN). Open runs on the
// host's GUI thread while the engine is built, the rest on the audio thread.
class IMpAudioPlugin : public IMpUnknown {
public:
    virtual int32_t Open() = 0;                                                              // 3
    virtual int32_t SetBuffer(int32_t pin_id, float* samples) = 0;                           // 4
    virtual int32_t Process(int32_t count, const MpEvent* events) = 0;                       // 5
    virtual int32_t ReceiveMessageFromGui(int32_t id, int32_t size, const void* bytes) = 0;  // 6
};

// What the engine offers a processing instance (IID_IMpHost), on the thread
// of the call it is made from.
class IMpHost : public IMpUnknown {
public:
    // The output pin sends the bytes at the instance's block offset + time.
    virtual int32_t SetPin(int32_t time, int32_t pin_id, int32_t size, const void* bytes) = 0;  // 3
    virtual int32_t SetPinStreaming(int32_t time, int32_t pin_id, int32_t streaming) = 0;       // 4
    // Leaves the run list until an event or a message arrives.
    virtual int32_t Sleep() = 0;                                                        // 5
    virtual int32_t SendMessageToGui(int32_t id, int32_t size, const void* bytes) = 0;  // 6
    virtual int32_t GetBlockSize(int32_t* size) = 0;                                    // 7
    virtual int32_t GetSampleRate(float* rate) = 0;                                     // 8
    virtual int32_t GetHandle(int32_t* handle) = 0;                                     // 9
    virtual int32_t GetHostId(int32_t max_chars, char16_t* text) = 0;                   // 10
    virtual int32_t GetHostVersion(int32_t* version) = 0;                               // 11
    virtual int32_t GetHostVendorString(int32_t max_chars, char16_t* text) = 0;         // 12
    virtual int32_t QueryAfterVendorString(int32_t* answer) = 0;                        // 13
    virtual int32_t IsPolyphonic(int32_t* polyphonic) = 0;                              // 14
    virtual int32_t QueryAfterPolyphony(int32_t* answer) = 0;                           // 15
    // A float table shared by name; *needs_filling = 1 when the caller is to
    // fill it. While the engine is built (open) only.
    virtual int32_t AllocateSharedMemory(const char16_t* name, void** data, float sample_rate, int32_t size,
                                         int32_t* needs_filling) = 0;                              // 16
    virtual int32_t ResolveFilename(const char16_t* name, int32_t max_chars, char16_t* text) = 0;  // 17
    virtual int32_t OpenProtectedFile(const char16_t* name, IProtectedFile** file) = 0;            // 18
};

// The GUI part of an instance (IID_MP_GUI_PLUGIN); host's GUI thread.
class IMpUserInterface : public IMpUnknown {
public:
    virtual int32_t Open() = 0;                                                                  // 3
    virtual int32_t SetPin(int32_t pin_id, int32_t voice, int32_t size, const void* bytes) = 0;  // 4
    virtual int32_t NotifyPin(int32_t pin_id, int32_t voice) = 0;                                // 5
    virtual int32_t ReceiveMessageFromAudio(int32_t id, int32_t size, const void* bytes) = 0;    // 6
    virtual int32_t OnCreateContextMenu() = 0;                                                   // 7
    virtual int32_t OnContextMenu(int32_t id) = 0;                                               // 8
};

// Drawing into the panel's device context (IID_MP_GRAPHICS_COMPOSITED).
class IMpGraphicsComposited : public IMpUnknown {
public:
    virtual int32_t Paint(intptr_t device_context) = 0;                                     // 3
    virtual int32_t Measure(int32_t width, int32_t height, MpSize* size) = 0;               // 4
    virtual int32_t Arrange(int32_t top, int32_t bottom, int32_t left, int32_t right) = 0;  // 5
    virtual int32_t Open() = 0;                                                             // 6
    virtual int32_t Close() = 0;                                                            // 7
    virtual int32_t OnLButtonDown(int32_t flags, int32_t x, int32_t y) = 0;                 // 8
    virtual int32_t OnMouseMove(int32_t flags, int32_t x, int32_t y) = 0;                   // 9
    virtual int32_t OnLButtonUp(int32_t flags, int32_t x, int32_t y) = 0;                   // 10
};

// A GUI with a window of its own (IID_MP_GRAPHICS_WINDOW).
class IMpGraphicsWindow : public IMpUnknown {
public:
    virtual int32_t Measure(int32_t width, int32_t height, MpSize* size) = 0;                   // 3
    virtual int32_t PlaceWindow(int32_t top, int32_t bottom, int32_t left, int32_t right) = 0;  // 4
    virtual int32_t Open(intptr_t parent_window, intptr_t* window) = 0;                         // 5
    virtual int32_t Close() = 0;                                                                // 6
};

// What the engine offers a GUI instance (IID_IMpUserInterfaceHost).
class IMpUserInterfaceHost : public IMpUnknown {
public:
    virtual int32_t PinTransmit(int32_t pin_id, int32_t size, const void* bytes, int32_t voice) = 0;  // 3
    virtual int32_t SendMessageToAudio(int32_t id, int32_t size, const void* bytes) = 0;              // 4
    virtual int32_t HookAfterSendMessage(int32_t a, int32_t b) = 0;                                   // 5
    virtual int32_t GetHandle(int32_t* handle) = 0;                                                   // 6
    virtual int32_t GetHostId(int32_t max_chars, char16_t* text) = 0;                                 // 7
    virtual int32_t GetHostVersion(int32_t* version) = 0;                                             // 8
    virtual int32_t QueryAfterHostVersion(int32_t* answer) = 0;                                       // 9
    virtual int32_t ResolveFilename(const char16_t* name, int32_t max_chars, char16_t* text) = 0;     // 10
    // While the GUI builds its context menu: an entry whose command comes
    // back through OnContextMenu(id).
    virtual int32_t AddContextMenuItem(const char16_t* text, int32_t id) = 0;            // 11
    virtual int32_t GetGuiPinCount(int32_t* count) = 0;                                  // 12
    virtual int32_t OpenProtectedFile(const char16_t* name, IProtectedFile** file) = 0;  // 13
};

// The panel services of a composited GUI (IID_COMPOSITED_GRAPHICS_HOST).
class IVnGraphicsHostComposited : public IMpUnknown {
public:
    virtual int32_t SetCapture() = 0;                                                          // 3
    virtual int32_t GetCapture(int32_t* captured) = 0;                                         // 4
    virtual int32_t ReleaseCapture() = 0;                                                      // 5
    virtual int32_t InvalidateRect(const MpRect* rect) = 0;                                    // 6
    virtual int32_t MapPoint(MpPoint* point) = 0;                                              // 7
    virtual int32_t GetFontInfo(const char16_t* style, MpFontInfo* info, intptr_t* font) = 0;  // 8
};

// The panel services of a windowed GUI (IID_WINDOW_GRAPHICS_HOST).
class IMpGraphicsHostWinGdi : public IMpUnknown {};
class IVnGraphicsHostWinGdi : public IMpGraphicsHostWinGdi {
public:
    virtual int32_t GetFontInfo(const char16_t* style, MpFontInfo* info, intptr_t* font) = 0;  // 3
};

// The one export of a second-generation library: writes its factory object
// (an IMpUnknown that answers IID_MP_FACTORY) and answers 0.
inline constexpr const char kGetFactoryExport[] = "MP_GetFactory";
using GetFactoryExport = int32_t (*)(void** factory);

}  // namespace vnmp

// Marks the export: VNMP_EXPORT int32_t MP_GetFactory(void** factory).
#define VNMP_EXPORT extern "C" __attribute__((visibility("default")))
