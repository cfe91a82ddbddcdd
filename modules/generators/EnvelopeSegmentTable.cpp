#include "modules/generators/EnvelopeSegmentTable.h"

#include <algorithm>

const EnvSegmentRecord EnvelopeTableExchange::kClosingRecord{0.0f, 10.0f, EnvSegmentRecord::kLast};

void EnvelopeTableExchange::Publish(std::vector<EnvSegmentRecord> records)
{
    kept_.push_back(std::make_unique<ug_env_seg_pointer>(std::move(records)));
    newest_.store(kept_.back().get(), std::memory_order_seq_cst);
    Reclaim();
}

bool EnvelopeTableExchange::Reclaim()
{
    // A take that began before the check may still be reading an older
    // newest pointer: leave everything for the next time. A take that begins
    // after it finds the present newest, which is always kept.
    if (taking_.load(std::memory_order_seq_cst)) return false;
    const ug_env_seg_pointer* newest = newest_.load(std::memory_order_seq_cst);
    std::erase_if(kept_, [newest](const std::unique_ptr<ug_env_seg_pointer>& table) {
        return table.get() != newest && table->uses.load(std::memory_order_seq_cst) == 0;
    });
    return kept_.size() <= 1;
}

const ug_env_seg_pointer* EnvelopeTableExchange::Take(const ug_env_seg_pointer* held) noexcept
{
    taking_.store(true, std::memory_order_seq_cst);
    ug_env_seg_pointer* newest = newest_.load(std::memory_order_seq_cst);
    if (newest) newest->uses.fetch_add(1, std::memory_order_seq_cst);
    taking_.store(false, std::memory_order_seq_cst);
    Release(held);
    return newest;
}

void EnvelopeTableExchange::Release(const ug_env_seg_pointer* held) noexcept
{
    if (held) held->uses.fetch_sub(1, std::memory_order_seq_cst);
}
