#include "engine/FileWorker.h"

#include <algorithm>

namespace {

constexpr int kMaxDrainRounds = 64;

}  // namespace

FileWorker::FileWorker(Servicing servicing)
{
    if (servicing == Servicing::OwnThread) thread_.Start([this] { Run(); });
}

FileWorker::~FileWorker()
{
    stop_.store(true, std::memory_order_release);
    Wake();
    thread_.Join();
}

void FileWorker::Add(FileWorkerClient* client)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
    }
    Wake();
}

void FileWorker::Remove(FileWorkerClient* client)
{
    std::lock_guard<std::mutex> lock(mutex_);
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void FileWorker::Wake() noexcept
{
    if (!wake_pending_.exchange(true, std::memory_order_acq_rel)) wake_.release();
}

void FileWorker::Drain()
{
    if (!thread_.Joinable()) {
        // As an idle worker thread would: two rounds, and on while a client
        // has more waiting (within a bound, for a client that always has).
        for (int round = 0; round < kMaxDrainRounds; ++round)
            if (!ServiceRound() && round > 0) break;
        return;
    }
    const uint64_t seen = rounds_.load(std::memory_order_acquire);
    // A round that had started before this call may have passed a client
    // already: two more complete rounds are needed.
    std::unique_lock<std::mutex> lock(rounds_mutex_);
    while (rounds_.load(std::memory_order_acquire) < seen + 2) {
        Wake();
        round_done_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void FileWorker::Run()
{
    bool more = false;
    while (!stop_.load(std::memory_order_acquire)) {
        if (!more) (void)wake_.try_acquire_for(kPollInterval);
        // Cleared before the clients are called: a wake during the calls
        // brings the worker back.
        wake_pending_.store(false, std::memory_order_release);
        while (wake_.try_acquire()) {}
        more = ServiceRound();
    }
}

bool FileWorker::ServiceRound()
{
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (FileWorkerClient* c : clients_) more = c->ServiceFiles() || more;
    }
    {
        std::lock_guard<std::mutex> lock(rounds_mutex_);
        rounds_.fetch_add(1, std::memory_order_acq_rel);
    }
    round_done_.notify_all();
    return more;
}
