#pragma once
// The binary interface between the engine and a module library: the
// exported entry points, the records they exchange, the entry blocks with
// their magic words, the codes and the four opcode tables. The engine's
// registry and every module library include this header and nothing else of
// each other.
//
// LP64: every field and argument that carries a pointer, or a number that
// may be a pointer, is pointer-sized; the offsets of the 32-bit interface
// are kept beside each field, the LP64 sizes are pinned by static_asserts.
// Text crossing the interface is narrow and zero-terminated unless an
// opcode says wide (UTF-16, char16_t).
#include <cstddef>
#include <cstdint>

namespace vn::sdk {

// SDK version a library reports (ModuleInfoRecord::sdk_version).
inline constexpr int32_t kSdkVersion = 2230;
// Answers of HOST_GET_VERSION and GUIHOST_GET_VERSION.
inline constexpr intptr_t kHostVersion = 119120;
inline constexpr intptr_t kGuiHostVersion = 2;

// A four-character constant with its first character most significant.
constexpr uint32_t FourCharCode(char a, char b, char c, char d) noexcept
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(d));
}
// First word of a processing or legacy entry block, and of a panel block.
inline constexpr uint32_t kProcessingMagic = FourCharCode('V', 'N', 'P', '{');
inline constexpr uint32_t kGuiMagic = FourCharCode('V', 'N', 'P', 'M');
static_assert(kProcessingMagic == 0x564E507Bu && kGuiMagic == 0x564E504Du);

// makeModule's processType.
inline constexpr int32_t kProcessingPart = 1;
inline constexpr int32_t kGuiPart = 2;

// Datatype codes (the engine's own).
enum Datatype : int32_t {
    DT_ENUM = 0,     // the variable is an int16_t
    DT_STRING = 1,   // the variable is a const char* the engine points at its narrow copy
    DT_MIDI = 2,     // no variable: MIDI arrives as events
    DT_DOUBLE = 3,   // double
    DT_BOOL = 4,     // one byte, 0 or 1
    DT_FSAMPLE = 5,  // float*: the engine writes the address of the pin's sample buffer
    DT_FLOAT = 6,    // float
    DT_INT = 8,      // int32_t
    DT_BLOB = 10,    // VNBlob: the engine points it at its own copy of the bytes
};

enum Direction : int32_t {
    DR_IN = 0,
    DR_OUT = 1,
    DR_SETTING = 3,  // an input that is not automated
};

enum PinFlag : int32_t {
    IO_IGNORE_PATCH_CHANGE = 0x2,
    IO_AUTO_RENAME = 0x4,
    IO_AUTO_DUPLICATE = 0x8,  // the last pin repeats for every further pin the engine makes
    IO_FILENAME = 0x10,
    IO_PRIVATE = 0x100,
    IO_LINEAR_INPUT = 0x200,      // text in code page 1252 instead of the system code page
    IO_UI_COMMUNICATION = 0x400,  // a pin of the panel part
    IO_NO_AUTOMATION = 0x2000,
    IO_DSP_AND_UI = 0x8000,      // with IO_UI_COMMUNICATION: also a processing pin
    IO_PATCH_STORE = 0x10000,    // kept per program: private pins, outputs and panel pins only
    IO_SYSTEM_MARKED = 0x20000,  // set on most pins of this system's modules; ignored
    IO_MINIMISED = 0x40000,
    IO_HOST_CONNECT = 0x200000,
    IO_POLYPHONIC = 0x400000,
    IO_AUTO_CONFIGURE_PARAMETER = 0x2000000,
};

// The state a pin reports.
enum PinState : int32_t {
    ST_STOP = 0,    // constant, nothing to process
    ST_STATIC = 1,  // changed once, then holds
    ST_RUN = 2,     // changes every sample
};

// VNEvent::event_type.
enum EventType : int32_t {
    MET_PIN_STATE = 0,       // int_parm1 = new state, ptr_parm1 = pin number
    MET_MIDI = 2,            // int_parm1 = packed message, int_parm2 = MIDI input number
    MET_LEGACY_CALL = 3,     // legacy base: ptr_parm1 = a delayed call record
    MET_PROGRAM_CHANGE = 6,  // int_parm1 = program; ignored by the SDK
    MET_CALL = 21,           // ptr_parm1 = a function the SDK calls with the module
};

// Processing flag that stops the engine's voice marking at the module, so
// it is never copied per voice (ModuleInfoRecord::processing_flags).
inline constexpr int32_t kProcessingFlagBarrier = 0x40;

// Engine to processing part (the dispatcher of a ModuleEntryBlock or a
// LegacyEntryBlock). Unlisted opcodes answer 0.
enum DspOpcode : int32_t {
    DSP_OPEN = 0,                   // value = 1
    DSP_CLOSE = 1,                  // the object deletes itself; answers 1
    DSP_SET_SAMPLE_RATE = 2,        // opt = rate
    DSP_SET_BLOCK_SIZE = 3,         // value = engine block size
    DSP_GET_ID = 4,                 // legacy: pointer = 100-byte buffer
    DSP_GET_NAME = 5,               // legacy: pointer = 100-byte buffer
    DSP_GET_PIN_PROPERTIES = 6,     // index = pin, pointer = VNPinProperties; 1 while the pin exists
    DSP_ADD_EVENT = 7,              // legacy: pointer = VNEvent to copy
    DSP_RESUME = 8,                 // index 0 after sleep, 1 after a voice resume
    DSP_GET_MODULE_PROPERTIES = 9,  // pointer = ModuleInfoRecord
    DSP_QUERY_SLEEP = 10,           // 1 when the module may sleep
    DSP_GET_SDK_VERSION = 11,
    DSP_GUI_DATA = 12,            // index = byte count, value = id, pointer = bytes
    DSP_GET_PROCESS_MEMBER = 13,  // never sent by this engine
};
// Size of the buffers of DSP_GET_ID and DSP_GET_NAME.
inline constexpr int kLegacyTextBytes = 100;

// Processing part to engine (HostCallback with the processing or legacy
// block). Unlisted opcodes answer 0.
enum HostOpcode : int32_t {
    HOST_PIN_UPDATE = 0,                // index = pin, value = state, pointer = clock as an integer
    HOST_IS_PIN_CONNECTED = 1,          // index = pin
    HOST_REFRESH_TEXT_FROM_HANDLE = 2,  // legacy: index = text pin, value = text handle from its event
    HOST_GET_SAMPLE_CLOCK = 3,
    HOST_SEND_MIDI = 4,  // index = MIDI pin, value = packed message, pointer = clock
    HOST_GET_INPUT_PIN_COUNT = 5,
    HOST_GET_OUTPUT_PIN_COUNT = 6,
    HOST_GET_PIN_BUFFER = 7,  // index = pin; answers a float*
    HOST_GET_BLOCK_START_CLOCK = 8,
    HOST_GET_TIME_INFO = 9,  // value = filter flags; answers the host's time information
    HOST_SLEEP = 10,
    HOST_GET_HOST_STRING = 11,  // pointer = buffer of kHostStringBytes
    HOST_GET_FIRST_CLONE = 12,  // pointer = void** out
    HOST_GET_NEXT_CLONE = 13,   // pointer = void** out
    HOST_GET_PIN_COUNT = 14,
    HOST_CALL_VST_HOST = 15,     // pointer = VNHostCall
    HOST_RESOLVE_FILENAME = 16,  // index = text pin, pointer = buffer, value = its bytes
    HOST_SEND_GUI_DATA = 17,     // index = byte count, value = id, pointer = bytes
    HOST_GET_HANDLE = 18,
    HOST_ADD_EVENT = 19,         // pointer = VNEvent to copy
    HOST_GET_SHARED_TABLE = 20,  // pointer = name, value = floats, opt = rate, index = float** out
    HOST_SET_OUTPUT_TEXT = 21,   // index = text output pin, pointer = text
    HOST_SUB_PROCESS_CHANGED = 22,
    HOST_RESOLVE_FILENAME_W = 23,  // index = wide name, pointer = wide buffer, value = its characters
    HOST_GET_VERSION = 24,
};
// HOST_GET_HOST_STRING writes at most this many bytes, terminator included.
inline constexpr int kHostStringBytes = 50;

// Engine to panel part (the dispatcher of a GuiEntryBlock).
enum GuiOpcode : int32_t {
    GUI_OPEN = 0,          // index = 1 when the document module was loaded
    GUI_CLOSE = 1,         // the object deletes itself; answers 1
    GUI_PAINT = 2,         // index = device context, pointer = VNGuiContext
    GUI_LBUTTON_DOWN = 3,  // index = x, value = y, pointer = context, opt = key-state bits
    GUI_LBUTTON_UP = 4,
    GUI_MOUSE_MOVE = 5,
    GUI_DSP_DATA = 6,     // index = byte count, value = id, pointer = bytes
    GUI_PIN_CHANGED = 7,  // index = pin
    GUI_WINDOW_OPEN = 8,  // pointer = context whose object is the element's window
    GUI_WINDOW_CLOSE = 9,
    GUI_IDLE = 10,              // non-zero answer: stay on the idle list
    GUI_PIN_CONNECTED = 11,     // index = pin
    GUI_PIN_DISCONNECTED = 12,  // index = pin
};

// Panel part to engine (HostCallback with the panel block).
enum GuiHostOpcode : int32_t {
    GUIHOST_REPAINT = 0,
    GUIHOST_GET_HANDLE = 1,
    GUIHOST_SEND_DSP_DATA = 2,     // index = byte count, value = id, pointer = bytes
    GUIHOST_SET_DEFAULT_SIZE = 3,  // index = width, value = height
    GUIHOST_SET_GUI_FLAG = 4,      // index >= 1 sets, else clears the thick frame
    GUIHOST_GET_PIN_COUNT = 5,
    GUIHOST_SET_PIN_TEXT = 6,       // index = pin, pointer = text
    GUIHOST_GET_PIN_TEXT = 7,       // index = pin; answers a text valid until the next such call
    GUIHOST_ADD_PIN = 8,            // index = datatype, value = direction, pointer = name
    GUIHOST_GET_FONT_INFO = 10,     // index = panel object, value = style name, pointer = VNFontInfo
    GUIHOST_SET_USE_WINDOW = 11,    // index
    GUIHOST_GET_HWND = 12,          // index = panel object
    GUIHOST_SET_GUI_FLAGS = 13,     // index = bit 0 thick frame, bit 1 panel views only
    GUIHOST_GET_PIN_VALUE = 14,     // index = pin, pointer = int32_t* or float*; 1 for a bad pin
    GUIHOST_SET_PIN_VALUE = 15,     // index = pin, value = integer, opt = float
    GUIHOST_SET_PIN_EXTRA = 16,     // index = pin, pointer = enumeration list or file extension
    GUIHOST_GET_PIN_TEXT_W = 17,    // index = pin, value = buffer characters (0: length + 1), pointer
    GUIHOST_SET_CAPTURE = 18,       // pointer = context
    GUIHOST_RELEASE_CAPTURE = 19,   // pointer = context
    GUIHOST_HAS_CAPTURE = 20,       // pointer = context
    GUIHOST_CALL_VST_HOST = 21,     // pointer = VNHostCall
    GUIHOST_SET_IDLE = 22,          // index: non-zero joins the idle list
    GUIHOST_GET_MODULE_FILE = 23,   // pointer = wide buffer, value = characters
    GUIHOST_RESOLVE_FILENAME = 24,  // pointer = wide name in, full path out; value = characters
    GUIHOST_GET_VERSION = 25,
    GUIHOST_REMOVE_PIN = 26,        // index = pin
    GUIHOST_GET_OBJECT_FIELD = 27,  // index = panel object
    GUIHOST_MAP_POINT = 28,         // index = from, value = to, pointer = VNPoint
    GUIHOST_CONVERT_POINT = 29,     // index = panel object, pointer = VNPoint
    GUIHOST_INVALIDATE_RECT = 30,   // index = panel object, pointer = VNRect
    GUIHOST_GET_DOC_FLAG = 31,
    GUIHOST_IS_PIN_CONNECTED = 32,  // index = pin
};

// Dispatchers and host callbacks: (block, opcode, index, value, pointer, opt).
using Dispatcher = intptr_t (*)(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt);
using HostCallback = Dispatcher;

struct VNEvent;
// Process function of a current-generation object: called with the object
// (block offset 12), not the block. Its answer is ignored.
using ProcessFunction = int32_t (*)(void* object, int32_t buffer_offset, int32_t sample_frames);
using EventFunction = int32_t (*)(void* object, VNEvent* event);
// Process function of a legacy block: called with the block.
using LegacyProcessFunction = int32_t (*)(void* block, int32_t buffer_offset, int32_t sample_frames);

// Zeroed by the engine before each call.
struct ModuleInfoRecord {
    const char* name = nullptr;       // 32-bit offset 0: display name
    const char* unique_id = nullptr;  // 4: registry key, unique among all module types
    const char* about = nullptr;      // 8: help and about text
    int32_t processing_flags = 0;     // 12: ORed into every processing object's flags
    int32_t module_flags = 0;         // 16: non-zero replaces the type's flags (the engine keeps 0x1000)
    int32_t sdk_version = 0;          // 20
};
static_assert(sizeof(ModuleInfoRecord) == 40 && offsetof(ModuleInfoRecord, processing_flags) == 24 &&
              offsetof(ModuleInfoRecord, sdk_version) == 32);

// Inside the processing object; makeModule(index, 1, ...) answers its address.
struct ModuleEntryBlock {
    uint32_t magic = kProcessingMagic;  // 0
    int32_t one = 1;                    // 4
    void* host = nullptr;               // 8: makeModule's hostObject
    void* object = nullptr;             // 12: the processing object
    int32_t zero = 0;                   // 16
    Dispatcher dispatcher = nullptr;    // 20
    ProcessFunction process = nullptr;  // 24: read again on HOST_SUB_PROCESS_CHANGED
    EventFunction event = nullptr;      // 28
    int32_t reserved[4] = {};           // 32
    float sample_rate = 44100.0f;       // 48
    int32_t block_size = 1024;          // 52
};
static_assert(sizeof(ModuleEntryBlock) == 80 && offsetof(ModuleEntryBlock, host) == 8 &&
              offsetof(ModuleEntryBlock, dispatcher) == 32 && offsetof(ModuleEntryBlock, process) == 40 &&
              offsetof(ModuleEntryBlock, sample_rate) == 72);

// Inside the panel object; makeModule(index, 2, ...) answers its address.
struct GuiEntryBlock {
    uint32_t magic = kGuiMagic;       // 0
    int32_t one = 1;                  // 4
    Dispatcher dispatcher = nullptr;  // 8
    void* host = nullptr;             // 12: makeModule's hostObject
    void* object = nullptr;           // 16: the panel object
    int32_t reserved[5] = {};         // 20
};
static_assert(sizeof(GuiEntryBlock) == 56 && offsetof(GuiEntryBlock, host) == 16 &&
              offsetof(GuiEntryBlock, object) == 24);

// Answered by a legacy library's main; everything not listed is zero.
struct LegacyEntryBlock {
    uint32_t magic = kProcessingMagic;        // 0
    Dispatcher dispatcher = nullptr;          // 4
    int32_t reserved1[4] = {};                // 8
    void* host = nullptr;                     // 24: written by the engine after main answers
    int32_t reserved2 = 0;                    // 28
    void* object = nullptr;                   // 32: the module object
    int32_t reserved3 = 0;                    // 36
    int32_t one = 1;                          // 40
    LegacyProcessFunction process = nullptr;  // 44
    int32_t reserved4[15] = {};               // 48
    float sample_rate = 44100.0f;             // 108
    int32_t block_size = 1024;                // 112
};
static_assert(sizeof(LegacyEntryBlock) == 144 && offsetof(LegacyEntryBlock, dispatcher) == 8 &&
              offsetof(LegacyEntryBlock, host) == 32 && offsetof(LegacyEntryBlock, object) == 48 &&
              offsetof(LegacyEntryBlock, process) == 64 && offsetof(LegacyEntryBlock, sample_rate) == 132);

// Zeroed by the caller before each DSP_GET_PIN_PROPERTIES.
struct VNPinProperties {
    void* variable = nullptr;            // 0: the module's variable, or null for SDK storage
    int32_t direction = DR_IN;           // 4
    int32_t datatype = DT_ENUM;          // 8
    const char* name = nullptr;          // 12
    const char* default_text = nullptr;  // 16: "0", "5", "rulefile.txt"; may be null
    const char* list = nullptr;          // 20: enumeration list, or a file name pin's extension
    int32_t flags = 0;                   // 24: PinFlag bits
    int32_t spare = 0;                   // 28
};
static_assert(sizeof(VNPinProperties) == 48 && offsetof(VNPinProperties, name) == 16 &&
              offsetof(VNPinProperties, flags) == 40);

struct VNEvent {
    int32_t time_stamp = 0;   // 0: absolute sample clock
    int32_t event_type = 0;   // 4
    int32_t int_parm1 = 0;    // 8
    int32_t int_parm2 = 0;    // 12
    intptr_t ptr_parm1 = 0;   // 16
    VNEvent* next = nullptr;  // 20: null when handed over
};
static_assert(sizeof(VNEvent) == 32 && offsetof(VNEvent, ptr_parm1) == 16);

// The variable of a DT_BLOB pin: a counted byte block the engine keeps.
struct VNBlob {
    intptr_t size = 0;              // 0: bytes
    const uint8_t* data = nullptr;  // 4
};
static_assert(sizeof(VNBlob) == 16);

// HOST_CALL_VST_HOST and GUIHOST_CALL_VST_HOST: a request passed to the VST
// host's callback as it stands.
struct VNHostCall {
    int32_t opcode = 0;       // 0
    intptr_t index = 0;       // 4
    intptr_t value = 0;       // 8
    void* pointer = nullptr;  // 12
    float opt = 0.0f;         // 16
};
static_assert(sizeof(VNHostCall) == 40 && offsetof(VNHostCall, opt) == 32);

// HOST_GET_TIME_INFO's answer: the VST 2 host's time information, as the
// host gave it, with the positions moved to the start of the engine block.
struct VNTimeInfo {
    double sample_pos = 0;
    double sample_rate = 0;
    double nano_seconds = 0;
    double ppq_pos = 0;
    double tempo = 0;
    double bar_start_pos = 0;
    double cycle_start_pos = 0;
    double cycle_end_pos = 0;
    int32_t time_sig_numerator = 0;
    int32_t time_sig_denominator = 0;
    int32_t smpte_offset = 0;
    int32_t smpte_frame_rate = 0;
    int32_t samples_to_next_clock = 0;
    int32_t flags = 0;
};
static_assert(sizeof(VNTimeInfo) == 88);

// Passed with painting, mouse and window opcodes; handed back to the capture
// calls.
struct VNGuiContext {
    int32_t width = 0;             // 0
    int32_t height = 0;            // 4
    void* panel_object = nullptr;  // 8: the engine's panel object of the element
};
static_assert(sizeof(VNGuiContext) == 16);

struct VNPoint {
    int32_t x = 0;
    int32_t y = 0;
};
struct VNRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// GUIHOST_GET_FONT_INFO out record.
struct VNFontInfo {
    int32_t size = 0;
    int32_t colour = 0;
    int32_t background_colour = -1;  // -1: none
    int32_t style = 0;
    int32_t character_height = 0;
};

// DSP_GET_PROCESS_MEMBER's record (a static of the library).
struct ProcessMemberRecord {
    int32_t one = 1;
    int32_t member_size = 0;  // bytes of a member-function pointer in this build
    void* member = nullptr;   // the stored member-function pointer
    int32_t zero = 0;
};

// Exports of a current-generation library.
inline constexpr const char kGetModulePropertiesExport[] = "getModuleProperties";
inline constexpr const char kMakeModuleExport[] = "makeModule";
// Export of a legacy library.
inline constexpr const char kLegacyMainExport[] = "main";
// Export of a second-generation library (not this interface).
inline constexpr const char kSecondGenerationExport[] = "MP_GetFactory";

using GetModulePropertiesExport = int32_t (*)(int32_t index, ModuleInfoRecord* record);
using MakeModuleExport = void* (*)(int32_t index, int32_t process_type, HostCallback callback, void* host_object);
using LegacyMainExport = void* (*)(HostCallback callback);

}  // namespace vn::sdk

// Declares an exported entry point of a module library.
#define VN_SDK_EXPORT extern "C" __attribute__((visibility("default"), used))
