#pragma once
// The vocabulary shared by every layer that handles pins: data types,
// directions, pin flags, the numbered fields of a patch parameter, and the
// blob value type. Document pins, type records, processing plugs and patch
// parameters all take it from here.
#include <cstdint>
#include <memory>

enum PinDataType : int {
    DT_ENUM = 0,
    DT_TEXT = 1,
    DT_STRING = 1,
    DT_MIDI = 2,
    DT_DOUBLE = 3,
    DT_BOOL = 4,
    DT_FSAMPLE = 5,
    DT_FLOAT = 6,
    DT_INT = 8,
    DT_BLOB = 10,
};

enum PinDirection : int {
    DR_IN = 0,
    DR_OUT = 1,
    DR_SETTING = 3,  // module SDK only; never held by a description
};

enum PinFlags : int {
    IO_AUDIO_NONLINEAR = 0x1,  // added to audio inputs lacking IO_LINEAR_INPUT
    IO_IGNORE_PATCH_CHANGE = 0x2,
    IO_AUTO_RENAME = 0x4,
    IO_AUTO_DUPLICATE = 0x8,
    IO_FILENAME = 0x10,
    IO_VALUE_OUTPUT = 0x20,
    IO_VARIABLE_PIN = 0x40,
    IO_GROWING_INPUT = 0x80,
    IO_PRIVATE = 0x100,
    IO_LINEAR_INPUT = 0x200,
    IO_UI_COMMUNICATION = 0x400,
    IO_AUTO_ENUM_LIST = 0x800,
    IO_HIDE_WITH_SPARE = 0x1000,
    IO_NO_AUTOMATION = 0x2000,
    IO_NO_LIST_CHECK = 0x4000,
    IO_DSP_AND_UI = 0x8000,
    IO_PATCH_STORE = 0x10000,
    IO_PRIVATE_PARAMETER = 0x20000,
    IO_MINIMISED = 0x40000,
    IO_CONTAINER_PLUG = 0x80000,
    IO_CONTAINER_IO = 0x80000,
    IO_DSP_GUI_PIN = 0x100000,
    IO_HOST_CONNECT = 0x200000,
    IO_POLYPHONIC = 0x400000,
    IO_POLYPHONIC_GATE = 0x800000,
    IO_AUTO_CONFIGURE_PARAMETER = 0x2000000,
};

// Numbered fields of a patch parameter: the one small interface through which
// widgets, module libraries, the automator and the host reach every parameter.
enum ParameterField : int32_t {
    FT_VALUE = 0,
    FT_SHORT_NAME = 1,
    FT_PATH = 2,
    FT_MENU_ITEMS = 3,
    FT_MENU_SELECTION = 4,
    FT_RANGE_MINIMUM = 5,
    FT_RANGE_MAXIMUM = 6,
    FT_ENUM_LIST = 7,
    FT_FILE_EXTENSION = 8,
    FT_IGNORE_PROGRAM_CHANGE = 9,
    FT_PRIVATE = 10,
    FT_AUTOMATION = 11,
    FT_AUTOMATION_SYSEX = 12,
    FT_DEFAULT = 13,
    FT_GRAB = 14,
    FT_NORMALIZED = 15,
    FT_HOST_OWNED = 16,
};

// A counted block of bytes: the binary value of pins and parameters.
// Invariant: when the count is positive the blob owns exactly that many bytes;
// otherwise the count is 0 and there may be no array at all.
class MpBlob {
public:
    MpBlob() = default;
    MpBlob(int32_t count, const void* bytes);
    MpBlob(const MpBlob& other);
    MpBlob(MpBlob&& other) noexcept;
    MpBlob& operator=(const MpBlob& other);
    MpBlob& operator=(MpBlob&& other) noexcept;
    ~MpBlob() = default;

    // A different count frees the array and allocates one of the new count;
    // an equal count reuses it. Then count bytes are copied (zeros when bytes
    // is null). A count of 0 or less empties the blob.
    void Assign(int32_t count, const void* bytes);

    bool Equals(const void* bytes, int32_t count) const noexcept;
    bool operator==(const MpBlob& other) const noexcept { return Equals(other.GetData(), other.GetSize()); }
    bool operator!=(const MpBlob& other) const noexcept { return !(*this == other); }

    int32_t GetSize() const noexcept { return size_; }
    // Null when the blob was never given bytes.
    const uint8_t* GetData() const noexcept { return data_.get(); }

private:
    int32_t size_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};
