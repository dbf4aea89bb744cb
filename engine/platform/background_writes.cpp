#include "engine/platform/background_writes.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Writes queued and not yet landed: ReadWholeFile looks no further while none are.
std::atomic<int> queuedWrites{0};

// Two spellings of one path must meet in the queue.
std::string PathKey(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? path : full).lexically_normal().string();
}

}  // namespace

class BackgroundWriter {
public:
    // Never destroyed: the thread waits for work until the process ends, and
    // the process's exit waits only for writes still queued, not for a join.
    static BackgroundWriter& Get() {
        static const bool registered = [] {
            instance.store(new BackgroundWriter);
            std::atexit([] { WaitForAllBackgroundWrites(); });
            // A forked child has none of its parent's threads: its parent's
            // writes are the parent's, and the child starts a writer of its own.
            // The fork waits for the writing thread to park (its start-up or
            // a write in progress done), so that it holds none of the
            // allocator's or the C library's locks, which the child would
            // inherit taken.
            ::pthread_atfork([] { instance.load()->BeforeFork(); }, [] { instance.load()->AfterForkInParent(); },
                             [] {
                                 queuedWrites.store(0);
                                 instance.store(new BackgroundWriter);  // the parent's, locked, is left alone
                             });
            return true;
        }();
        (void)registered;
        return *instance.load();
    }

    std::shared_ptr<const BackgroundWrite> Queue(const std::filesystem::path& path, std::string bytes) {
        auto outcome = std::make_shared<BackgroundWrite>();
        std::string key = PathKey(path);
        std::lock_guard lock(mutex_);
        for (Job& job : queue_)
            if (job.key == key) {
                job.bytes = std::move(bytes);
                job.outcomes.push_back(outcome);
                return outcome;
            }
        queue_.push_back(Job{std::move(key), path, std::move(bytes), {outcome}});
        queuedWrites.fetch_add(1, std::memory_order_release);
        if (!started_) {
            std::thread([this] { Run(); }).detach();
            started_ = true;
        }
        wake_.notify_one();
        return outcome;
    }

    // Empty `path`: every write.
    void Wait(const std::filesystem::path* path) {
        const std::string key = path ? PathKey(*path) : std::string();
        std::unique_lock lock(mutex_);
        landed_.wait(lock, [&] {
            if (!path) return queue_.empty() && writing_.empty();
            if (writing_ == key) return false;
            for (const Job& job : queue_)
                if (job.key == key) return false;
            return true;
        });
    }

    void BeforeFork() {
        std::unique_lock lock(mutex_);
        forking_ = true;
        landed_.wait(lock, [this] { return !started_ || parked_; });
        lock.release();  // held through the fork
    }

    void AfterForkInParent() {
        forking_ = false;
        mutex_.unlock();
        wake_.notify_one();
    }

private:
    struct Job {
        std::string key;
        std::filesystem::path path;
        std::string bytes;
        std::vector<std::shared_ptr<BackgroundWrite>> outcomes;
    };

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            parked_ = true;
            landed_.notify_all();  // a fork may be waiting for this
            wake_.wait(lock, [this] { return !queue_.empty() && !forking_; });
            parked_ = false;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            writing_ = job.key;
            lock.unlock();
            FileResult result = WriteFileAtomically(job.path, job.bytes);
            lock.lock();
            for (const auto& outcome : job.outcomes) {
                outcome->result_ = result;
                outcome->done_.store(true, std::memory_order_release);
            }
            writing_.clear();
            queuedWrites.fetch_sub(1, std::memory_order_release);
            landed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;    // a job was queued
    std::condition_variable landed_;  // a job is done
    std::deque<Job> queue_;
    std::string writing_;             // the key of the job being written; empty when none
    bool started_ = false;            // the writing thread runs
    bool parked_ = false;             // the writing thread waits for work
    bool forking_ = false;            // a fork waits: no new job is started
    static std::atomic<BackgroundWriter*> instance;
};

std::atomic<BackgroundWriter*> BackgroundWriter::instance{nullptr};

std::shared_ptr<const BackgroundWrite> WriteFileInBackground(const std::filesystem::path& path, std::string bytes) {
    return BackgroundWriter::Get().Queue(path, std::move(bytes));
}

void WaitForBackgroundWrites(const std::filesystem::path& path) {
    if (queuedWrites.load(std::memory_order_acquire) == 0) return;
    BackgroundWriter::Get().Wait(&path);
}

void WaitForAllBackgroundWrites() {
    if (queuedWrites.load(std::memory_order_acquire) == 0) return;
    BackgroundWriter::Get().Wait(nullptr);
}

}  // namespace engine
