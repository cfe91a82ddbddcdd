#pragma once
// The thread that does the engine's file work, so that the audio thread
// never waits on a disk: it fills the read-ahead buffers of the file
// players, writes what the recorders stage, and loads files named while the
// engine runs. Each client keeps its own lock-free hand-over with the audio
// thread; the worker calls every client in turn when woken, and every few
// milliseconds anyway.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

#include "platform/win/Thread.h"

class FileWorkerClient {
public:
    virtual ~FileWorkerClient() = default;
    // Worker thread: does what is pending; true when more is waiting, so
    // that the worker comes back at once.
    virtual bool ServiceFiles() noexcept = 0;
};

class FileWorker {
public:
    // How long the worker sleeps when nobody wakes it.
    static constexpr std::chrono::milliseconds kPollInterval{5};

    // Who calls the clients: the worker's own thread, or the thread that
    // calls Drain (fuzzing and tests that run everything on one thread,
    // where handing over to a thread would only add scheduling waits).
    enum class Servicing { OwnThread, InDrain };

    explicit FileWorker(Servicing servicing = Servicing::OwnThread);
    // Stops and joins the thread; the clients must have been removed.
    ~FileWorker();
    FileWorker(const FileWorker&) = delete;
    FileWorker& operator=(const FileWorker&) = delete;

    // Any thread but the audio thread. The client is not owned. Remove
    // returns once no call of the client's is running or will start.
    void Add(FileWorkerClient* client);
    void Remove(FileWorkerClient* client);
    // Any thread, the audio thread too: no lock, no allocation, no wait.
    void Wake() noexcept;
    // Any thread but the audio thread: returns after every client has been
    // called once more from its start (tests, and before a file is closed).
    // InDrain: calls them here, twice and on while one has more waiting.
    void Drain();

private:
    void Run();
    // Calls every client once; true when one has more waiting.
    bool ServiceRound();

    std::mutex mutex_;  // guards clients_; held while they are called
    std::vector<FileWorkerClient*> clients_;
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> wake_pending_{false};  // one release per sleep, however many wake it
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> rounds_{0};
    std::mutex rounds_mutex_;  // for Drain's waits only; the audio thread never takes it
    std::condition_variable round_done_;
    vn::win::Thread thread_;
};
