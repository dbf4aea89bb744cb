#pragma once
// Crash-safe whole-file writes (WriteFileAtomically) run on a thread of their
// own, for callers that need not wait for the disk: the write is queued and
// the caller goes on. Writes of one path land in the order they were queued;
// one still waiting when a newer write of its path comes is dropped, as only
// the newest bytes were to last, and takes the newer one's outcome.
// ReadWholeFile of a path with writes queued waits for them, so this process
// always reads back what it last wrote.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/atomic_file.h"

namespace engine {

// The outcome of one queued write, filled in by the writing thread.
class BackgroundWrite {
public:
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Valid once done().
    const FileResult& result() const { return result_; }

private:
    friend class BackgroundWriter;
    std::atomic<bool> done_{false};
    FileResult result_;
};

// Queues `bytes` for `path`. Returns at once; the outcome shows when it is done.
std::shared_ptr<const BackgroundWrite> WriteFileInBackground(const std::filesystem::path& path, std::string bytes);

// Waits until the writes of `path` queued so far have landed (or failed).
void WaitForBackgroundWrites(const std::filesystem::path& path);

// Waits until every write queued so far has landed (or failed).
void WaitForAllBackgroundWrites();

}  // namespace engine
