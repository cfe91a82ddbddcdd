#pragma once
// Test stand-in for what a container gives its patch manager: a handle map,
// an optional GUI-to-audio queue, the plug-in object's program services and
// a module tree, with a record of the calls made.

#include "document/UniqueSnowflakeMap.h"
#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_input_stream.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchManagerServices.h"
#include "parameters/PatchParameter_base.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct QueuedMessage {
    int32_t handle = 0;
    int32_t id = 0;
    std::vector<uint8_t> payload;
};

class PatchTestHost : public PatchManagerServices, private interThreadQueUser {
public:
    PatchTestHost() : map(12345) {}

    UniqueSnowflakeMap& GetHandleMap() override { return map; }
    interThreadQue* GetDspQueue() override { return running ? &queue : nullptr; }
    int32_t GetContainerHandle() override { return containerHandle; }
    int32_t GetNumPrograms() override { return programs; }
    void SetPluginCurrentProgram(int32_t program) override { pluginProgram = program; }
    void RequestHostRefresh() override { ++refreshes; }
    void OnPatchParameterChanged(PatchParameter_base* parameter, int32_t index, float value,
                                 ParameterChangeOrigin) override
    {
        hostChanges.push_back({index, value});
        quietChanges.push_back(parameter->IsQuietToHost());
    }
    void OnProgramsChanged() override { ++programsChanged; }
    void DoPatchCommand(int32_t command) override { commands.push_back(command); }
    bool IgnoresProgramChange(CUG* module) override { return ignoring.count(module) != 0; }
    std::u16string GetModulePath(CUG*) override { return u"/Top/Osc"; }
    bool IsWithin(CUG* module, int32_t handle) override
    {
        auto it = parents.find(module);
        return it != parents.end() && std::find(it->second.begin(), it->second.end(), handle) != it->second.end();
    }
    int32_t GetPluginKind(CUG* module) override { return kinds.count(module) ? kinds[module] : 0; }

    // Every message written since the last call, decoded from the queue.
    std::vector<QueuedMessage> Drain()
    {
        received.clear();
        queue.Pump();
        queue.DispatchMessages(*this);
        return received;
    }

    UniqueSnowflakeMap map;
    interThreadQue queue{32768};
    bool running = true;
    int32_t containerHandle = 77;
    int32_t programs = 128;
    int32_t pluginProgram = -1;
    int refreshes = 0;
    int programsChanged = 0;
    std::vector<std::pair<int32_t, float>> hostChanges;
    std::vector<bool> quietChanges;  // the parameter's quiet-to-host marker at each change
    std::vector<int32_t> commands;
    std::map<CUG*, bool> ignoring;
    std::map<CUG*, std::vector<int32_t>> parents;  // handles of a module and its enclosing containers
    std::map<CUG*, int32_t> kinds;

private:
    void OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream) override
    {
        QueuedMessage m{handle, id, {}};
        m.payload.resize(static_cast<size_t>(stream.Remaining()));
        stream.Read(m.payload.data(), static_cast<int>(m.payload.size()));
        received.push_back(std::move(m));
    }
    std::vector<QueuedMessage> received;
};

// A GUI client that records the fields it is told about.
class RecordingClient : public IPluginGui {
public:
    struct Change {
        int32_t handle, field, voice;
        std::vector<uint8_t> data;
    };
    void OnParameterFieldChanged(int32_t handle, int32_t field, int32_t voice, const void* data, int32_t size) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        changes.push_back({handle, field, voice, p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{}});
    }
    int Count(int32_t field) const
    {
        int n = 0;
        for (const Change& c : changes) n += c.field == field;
        return n;
    }
    std::vector<Change> changes;
};

// Little-endian byte builder for expected payloads and fixtures.
class Bytes {
public:
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& I16(int16_t v) { return Raw(&v, 2); }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    // UTF-16 units without a count.
    Bytes& Units(std::u16string_view s) { return Raw(s.data(), s.size() * 2); }
    // Queue string: int32 count + units.
    Bytes& QStr(std::u16string_view s) { return I32(static_cast<int32_t>(s.size())).Units(s); }
    // Archive string, wide form.
    Bytes& AStr(std::u16string_view s)
    {
        U8(0xFF).I16(static_cast<int16_t>(0xFFFE));
        if (s.size() < 0xFF)
            U8(static_cast<uint8_t>(s.size()));
        else
            U8(0xFF).I16(static_cast<int16_t>(s.size()));
        return Units(s);
    }
    // Archive string, narrow form.
    Bytes& NStr(std::string_view s)
    {
        U8(static_cast<uint8_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    std::vector<uint8_t> data;
};
