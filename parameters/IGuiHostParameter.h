#pragma once
// The small interface through which panel widgets, module libraries, the
// automator and the host reach every patch parameter. Every operation answers
// 0 and gives its result through an out argument. GUI thread only.

#include <cstdint>

class IGuiHostParameter {
public:
    // Nothing to release: the patch manager owns the parameter.
    virtual int32_t Release() = 0;
    virtual int32_t IsAutomatable(bool& automatable) = 0;
    virtual int32_t IsPolyphonic(bool& polyphonic) = 0;
    virtual int32_t IsReserved(bool& answer) = 0;
    virtual int32_t IsPrivate(bool& isPrivate) = 0;
    virtual int32_t GetHandle(int32_t& handle) = 0;
    virtual int32_t GetFieldType(int32_t field, int32_t& datatype) = 0;
    // On the effective patch.
    virtual int32_t SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size) = 0;
    virtual int32_t GetFieldSize(int32_t field, int32_t voice, int32_t& size) = 0;
    // A malloc'd copy (the caller frees it), null with size 0 when no data.
    virtual int32_t GetFieldRaw(int32_t field, int32_t voice, void*& data, int32_t& size) = 0;

protected:
    ~IGuiHostParameter() = default;
};

// A client of a patch manager's parameters (the panel's patch automator).
class IPluginGui {
public:
    virtual void OnParameterFieldChanged(int32_t handle, int32_t field, int32_t voice, const void* data,
                                         int32_t size) = 0;

protected:
    ~IPluginGui() = default;
};

class IGuiHostParameterIterator {
public:
    virtual int32_t First() = 0;
    virtual int32_t Next() = 0;
    virtual int32_t IsDone(bool& done) = 0;
    virtual int32_t Current(IGuiHostParameter*& parameter) = 0;
    // Deletes the iterator.
    virtual int32_t Release() = 0;

protected:
    ~IGuiHostParameterIterator() = default;
};

class IGuiHost {
public:
    virtual int32_t RegisterClient(IPluginGui* client) = 0;
    virtual int32_t UnregisterClient(IPluginGui* client) = 0;
    // The parameter registered under handle in the document's handle map;
    // null when the handle names no patch parameter.
    virtual int32_t GetParameter(int32_t handle, IGuiHostParameter*& parameter) = 0;
    // A new iterator over the parameters of the modules inside the object
    // with that handle (the caller releases it).
    virtual int32_t CreateParameterIterator(int32_t handle, IGuiHostParameterIterator*& iterator) = 0;

protected:
    ~IGuiHost() = default;
};
