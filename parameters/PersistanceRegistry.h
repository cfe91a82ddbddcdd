#pragma once
// Turns a stored parameter type code back into a new, empty parameter object.
// Codes: GUI side 0 enum, 1 text, 4 bool, 6 float, 8 int, 10 blob, 25-27 the
// program host parameters; audio side 20-24 and 28 (the audio side's own
// table). Built whole on first use, read-only afterwards; GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>

class PatchParameter_base;
class dsp_patch_parameter_base;

class PersistanceRegister_base {
public:
    virtual ~PersistanceRegister_base() = default;
    // A new default object (owned by the caller) of the side that matches,
    // null for the other side.
    virtual PatchParameter_base* CreateGui() const { return nullptr; }
    virtual dsp_patch_parameter_base* CreateDsp() const { return nullptr; }
};

template <typename Class, int32_t Code>
class PersistanceRegister final : public PersistanceRegister_base {
public:
    static constexpr int32_t kCode = Code;
    PatchParameter_base* CreateGui() const override
    {
        if constexpr (std::is_convertible_v<Class*, PatchParameter_base*>)
            return new Class();
        else
            return nullptr;
    }
    dsp_patch_parameter_base* CreateDsp() const override
    {
        if constexpr (std::is_convertible_v<Class*, dsp_patch_parameter_base*>)
            return new Class();
        else
            return nullptr;
    }
};

class PersistanceRegistry {
public:
    PersistanceRegistry();
    ~PersistanceRegistry();
    PersistanceRegistry(const PersistanceRegistry&) = delete;
    PersistanceRegistry& operator=(const PersistanceRegistry&) = delete;

    // Keeps the first factory of a code; a second one is deleted.
    void Register(int32_t code, std::unique_ptr<PersistanceRegister_base> factory);
    // A new GUI-side parameter of that code; null for audio-side and unknown codes.
    std::unique_ptr<PatchParameter_base> CreateGui(int32_t code) const;
    // A new audio-side parameter of that code; null for GUI-side and unknown codes.
    dsp_patch_parameter_base* CreateDsp(int32_t code) const;
    bool IsRegistered(int32_t code) const { return m_factories.count(code) != 0; }

private:
    std::map<int32_t, std::unique_ptr<PersistanceRegister_base>> m_factories;
};

// The one registry of the process. Every code is registered when it is first
// used, so nothing depends on the order of static initialisation.
PersistanceRegistry& GetPersistanceRegistry();
