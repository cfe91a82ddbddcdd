#pragma once
// Patch parameters that stand for something the engine or the host owns:
// program, program names, MIDI channel, voice allocation mode, patch
// commands; and the host-control table through which panels and modules ask
// for them (and for the fed values such as "Voice/Gate") by name. GUI thread.

#include "parameters/MetaData.h"
#include "parameters/PatchParameter_base.h"
#include "registry/DescriptionNames.h"

#include <cstdint>
#include <memory>
#include <type_traits>

// The parameter the table names at index (null for 13 and outside the table),
// with its fixed settings; the manager files it.
std::unique_ptr<PatchParameter_base> MakeHostParameter(int32_t index);

// Base of the dedicated classes: no rows, no audio twin, never stored.
template <typename T, typename M>
class PatchParameter_host : public PatchParameter_base {
public:
    PatchParameter_host();

    virtual int32_t Reserved() { return 0; }
    virtual T GetValue() const = 0;
    virtual void SetValue(const T& value) = 0;
    // int32 for the int classes, QueueString for the text classes.
    void WriteValue(my_output_stream& stream) override;

    bool HasDspTwin() const override { return false; }
    void ReadWriteValueBlock(CArchive&, int32_t, int32_t, bool) override {}
    void ReadChangedValues(my_input_stream& stream) override;
    void OnPatchChange(int32_t patch) override;
    int32_t GetTypeCode() const override { return -1; }
    int32_t GetDspTypeCode() const override { return -1; }
    bool IsVariableSize() const override { return std::is_same_v<T, CString>; }
    void SetNormalized(float) override {}
    float GetNormalized() const override { return 0.0f; }
    CString GetDisplayText() const override;
    void SetField(int32_t field, const void* data, int32_t size, int32_t voice, int32_t patch) override;

    M& GetMetaData() { return m_meta; }
    const M& GetMetaData() const { return m_meta; }

protected:
    int32_t ValueDatatype() const override { return std::is_same_v<T, CString> ? DT_STRING : DT_INT; }
    int32_t ValueFixedSize() const override { return std::is_same_v<T, CString> ? 0 : 4; }
    std::vector<uint8_t> DefaultRaw() const override;
    bool FieldBytes(int32_t field, int32_t voice, int32_t patch, std::vector<uint8_t>& bytes) const override;
    int32_t TypedFieldType(int32_t field) const override;
    // Whether OnPatchChange announces the Value ("Program", "Program Name").
    virtual bool AnnouncesOnPatchChange() const { return false; }

    M m_meta;
};

class PatchParameter_host_Program final : public PatchParameter_host<int32_t, MetaData_ranged<int32_t>> {
public:
    PatchParameter_host_Program();
    int32_t GetValue() const override;
    void SetValue(const int32_t& value) override;
    // program = x * 127 truncated, within 0..127.
    void SetNormalized(float x) override;

protected:
    bool AnnouncesOnPatchChange() const override { return true; }
};

class PatchParameter_host_ProgramName final : public PatchParameter_host<CString, MetaData_filename> {
public:
    PatchParameter_host_ProgramName();
    CString GetValue() const override;
    void SetValue(const CString& value) override;

protected:
    bool AnnouncesOnPatchChange() const override { return true; }
};

class PatchParameter_host_ProgramNamesList final : public PatchParameter_host<CString, MetaData_filename> {
public:
    PatchParameter_host_ProgramNamesList();
    // "%d:%s," for every program of the plug-in, numbered from 1.
    CString GetValue() const override;
    void SetValue(const CString&) override {}
};

class PatchParameter_host_MidiChannelIn final : public PatchParameter_host<int32_t, MetaData_ranged<int32_t>> {
public:
    PatchParameter_host_MidiChannelIn();
    int32_t GetValue() const override;
    void SetValue(const int32_t& value) override;
};

class PatchParameter_host_PatchCommands final : public PatchParameter_host<int32_t, MetaData_enum> {
public:
    PatchParameter_host_PatchCommands();
    int32_t GetValue() const override { return 0; }
    void SetValue(const int32_t& value) override;
};

class PatchParameter_host_VoiceAllocationMode final : public PatchParameter_host<int32_t, MetaData_ranged<int32_t>> {
public:
    PatchParameter_host_VoiceAllocationMode();
    int32_t GetValue() const override;
    void SetValue(const int32_t& value) override;
};
