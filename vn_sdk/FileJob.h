#pragma once
// File work of a module, done on a thread of the module's own, so that the
// audio thread neither waits nor touches the file system: the audio thread
// asks for a path, the thread runs the work on it and hands the result back,
// and results the module no longer uses are freed on that thread too.
//
//   job_ = std::make_unique<FileJob<Rules>>(&ReadRules);  // open
//   job_->Ask(path);                                      // audio thread
//   if (job_->TakeInto(rules_)) ...                       // audio thread, later
//
// Make and destroy it while the engine is stopped (a module's open and
// close). Ask, Cancel and TakeInto are for one audio thread; they neither
// lock nor allocate.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>

namespace vn::sdk {

template <class Result>
class FileJob {
public:
    // Longest path an ask carries; a longer one is cut.
    static constexpr size_t kMaxPathBytes = 1023;
    // The work: a result for the file, or null when there is nothing to
    // hand over. Runs on the job's thread; what it throws counts as null.
    using Work = std::function<std::unique_ptr<Result>(const std::string& path)>;

    explicit FileJob(Work work) : work_(std::move(work))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~FileJob()
    {
        stop_.store(true, std::memory_order_release);
        wake_.release();
        thread_.join();
        delete finished_.exchange(nullptr);
        delete retired_.exchange(nullptr);
    }
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;

    // The file at path is wanted; an earlier ask not yet done is dropped.
    void Ask(std::string_view path) noexcept
    {
        Request& r = slots_[back_];
        const size_t n = std::min(path.size(), kMaxPathBytes);
        std::copy_n(path.data(), n, r.path.data());
        r.path[n] = '\0';
        r.ask = ++asks_;
        back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex;
        wanted_.store(r.ask, std::memory_order_release);
        wake_.release();
    }
    // The results of the asks made so far are not handed over.
    void Cancel() noexcept { wanted_.store(++asks_, std::memory_order_release); }
    // When the newest ask has a result, it replaces current (whose old value
    // is freed on the job's thread) and the answer is true.
    bool TakeInto(Result*& current) noexcept
    {
        // One result at a time waits to be freed.
        if (retired_.load(std::memory_order_acquire)) return false;
        Node* node = finished_.exchange(nullptr, std::memory_order_acq_rel);
        if (!node) return false;
        const bool taken = node->ask == wanted_.load(std::memory_order_acquire) && node->result;
        if (taken) {
            Result* old = current;
            current = node->result.release();
            node->result.reset(old);
        }
        retired_.store(node, std::memory_order_release);
        wake_.release();
        return taken;
    }

private:
    struct Request {
        std::array<char, kMaxPathBytes + 1> path{};
        uint32_t ask = 0;
    };
    struct Node {
        uint32_t ask = 0;
        std::unique_ptr<Result> result;
    };
    static constexpr uint32_t kIndex = 3;
    static constexpr uint32_t kFresh = 4;

    void Run()
    {
        for (;;) {
            wake_.acquire();
            delete retired_.exchange(nullptr, std::memory_order_acq_rel);
            if (stop_.load(std::memory_order_acquire)) return;
            // The newest ask (three slots: the audio thread writes one while
            // this thread reads another).
            if (!(middle_.load(std::memory_order_acquire) & kFresh)) continue;
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
            const Request& r = slots_[front_];
            auto node = std::make_unique<Node>();
            node->ask = r.ask;
            try {
                node->result = work_(std::string(r.path.data()));
            } catch (...) {
                node->result.reset();
            }
            delete finished_.exchange(node.release(), std::memory_order_acq_rel);
        }
    }

    Work work_;
    std::array<Request, 3> slots_{};
    uint32_t back_ = 0;                // the audio thread's slot
    std::atomic<uint32_t> middle_{1};  // the slot between the threads, kFresh when newly written
    uint32_t front_ = 2;               // the job thread's slot
    uint32_t asks_ = 0;                // audio thread
    std::atomic<uint32_t> wanted_{0};  // the ask whose result is taken
    std::atomic<Node*> finished_{nullptr};
    std::atomic<Node*> retired_{nullptr};
    std::atomic<bool> stop_{false};
    std::counting_semaphore<> wake_{0};
    std::thread thread_;
};

}  // namespace vn::sdk
