#pragma once
// The segment tables a "Multistage Env" panel hands to its processing
// objects. The panel (GUI thread) builds a table whole and publishes it; the
// audio thread takes the newest one without waiting. A table the audio side
// may still hold or be taking is never freed: the GUI reclaims an old table
// only when its use count is 0 and no take is in progress.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One segment as the processing side reads it.
struct EnvSegmentRecord {
    enum Kind : int32_t { kOrdinary = 0, kSustain = 1, kLast = 2 };
    float level = 0.0f;  // target, units of 10 V
    float rate = 0.0f;   // level change per second
    int32_t kind = kOrdinary;
};
static_assert(sizeof(EnvSegmentRecord) == 12);

// A published table: never changed after publication.
class ug_env_seg_pointer {
public:
    explicit ug_env_seg_pointer(std::vector<EnvSegmentRecord> records) : records_(std::move(records)) {}
    const EnvSegmentRecord* Records() const noexcept { return records_.data(); }
    int Count() const noexcept { return static_cast<int>(records_.size()); }
    mutable std::atomic<int32_t> uses{0};  // the processing objects holding it

private:
    std::vector<EnvSegmentRecord> records_;
};

class EnvelopeTableExchange {
public:
    EnvelopeTableExchange() = default;
    // The processing objects are gone by then.
    ~EnvelopeTableExchange() = default;
    EnvelopeTableExchange(const EnvelopeTableExchange&) = delete;
    EnvelopeTableExchange& operator=(const EnvelopeTableExchange&) = delete;

    // GUI thread: makes the table the newest one, then frees the old tables
    // nobody holds.
    void Publish(std::vector<EnvSegmentRecord> records);
    // GUI thread: frees what is free now; true when only the newest is left.
    bool Reclaim();
    // GUI thread: the tables still kept, the newest among them.
    size_t KeptCount() const { return kept_.size(); }

    // Audio thread: lets go of held (may be null) and holds the newest
    // table, or returns null when none was published.
    const ug_env_seg_pointer* Take(const ug_env_seg_pointer* held) noexcept;
    // Audio thread: lets go of a table it holds.
    static void Release(const ug_env_seg_pointer* held) noexcept;

    // The table of a module that has none: a single closing record.
    static const EnvSegmentRecord kClosingRecord;

private:
    std::atomic<ug_env_seg_pointer*> newest_{nullptr};
    std::atomic<bool> taking_{false};
    std::vector<std::unique_ptr<ug_env_seg_pointer>> kept_;  // GUI thread; oldest first
};

// What a processing object finds behind its document object.
class EnvelopeSegmentSource {
public:
    virtual EnvelopeTableExchange& SegmentTables() noexcept = 0;

protected:
    ~EnvelopeSegmentSource() = default;
};
