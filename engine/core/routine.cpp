/*
 * Runs coroutines owned by behaviours and decides when each one continues. An awaitable fills in a
 * RoutineWait and passes it to the scheduler, which stores it on the entry being resumed; RunPhase
 * later tests that wait and resumes the entry once it is met. Routines that await other routines
 * form a chain under one entry, whose leaf is the innermost frame and the one to resume. Stopping
 * only marks an entry dead, and Compact frees it when no pass or resume is active.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/internal/engine_state.h"

namespace engine {

// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    // The parent continues within the same resume, so the leaf must point to it before it runs and
    // suspends again. A root has no parent, and the no-op handle returns control to Resume.
    if (auto parent = finished.promise().continuation) {
        detail::SetCurrentLeaf(parent);
        return parent;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    // Awaiting a routine starts it at once, without waiting a frame; the stored continuation is
    // how its end finds the way back to the parent.
    handle_.promise().continuation = parent;
    detail::SetCurrentLeaf(handle_);
    return handle_;
}

void Routine::await_resume() const {
    // An exception in an awaited routine surfaces at the parent's co_await; one that escapes the
    // root is logged by Resume instead.
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

// ---- awaitables ----

namespace detail {

void SuspendCurrentRoutine(RoutineWait wait, std::coroutine_handle<> leaf) {
    EngineAccess::State().coroutines.Suspend(std::move(wait), leaf);
}

void SetCurrentLeaf(std::coroutine_handle<> leaf) {
    if (EngineState* s = EngineAccess::StateOrNull()) s->coroutines.SetLeaf(leaf);
}

}  // namespace detail

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::ScaledTime;
    // The deadline is absolute: at time 10 with seconds 2.5, the wait ends in the first Update
    // pass where time is at least 12.5. Zero seconds still waits for a later frame, because Ready
    // also compares frame counts.
    w.until = EngineAccess::State().time.time + seconds;
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealTime;
    w.until = EngineAccess::State().time.unscaledTime + seconds;
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void WaitForFixedUpdate::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::FixedUpdate;
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.condition = predicate;
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void WaitWhile::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    // Negating the predicate lets the scheduler treat this as an ordinary Until wait.
    w.condition = [p = predicate] { return !p(); };
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void WaitForCoroutine::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Coroutine;
    // Holding the id rather than a pointer means the target may be freed meanwhile; IsRunning
    // reports an unknown id as not running, which ends the wait.
    w.coroutine = coroutine.id();
    detail::SuspendCurrentRoutine(std::move(w), h);
}

void AsyncOperation::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    w.operation = *this;
    detail::SuspendCurrentRoutine(std::move(w), h);
}

// ---- scheduler ----

Coroutine CoroutineScheduler::Start(Behaviour& owner, Routine routine, std::string invokeName) {
    auto entry = std::make_unique<Entry>();
    entry->id = ++nextId_;
    entry->owner = owner.handle();
    entry->leaf = routine.handle();
    entry->root = std::move(routine);
    entry->invokeName = std::move(invokeName);
    // Equal to the current pass number, so a coroutine started during a pass is not ready again in
    // that pass.
    entry->suspendSeq = seq_;
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    byOwner_[Key(e.owner)].push_back(&e);
    const std::uint64_t id = e.id;
    // The body runs here up to its first suspension, before the caller has the Coroutine. The
    // entry is already in both containers, so the body can start or stop coroutines, including its
    // own.
    Resume(e);
    return Coroutine(id);
}

void CoroutineScheduler::Suspend(RoutineWait wait, std::coroutine_handle<> leaf) {
    if (!current_) {
        Log::Error("co_await on an engine awaitable outside a running coroutine; start it with StartCoroutine");
        return;
    }
    const TimeState& t = EngineAccess::State().time;
    current_->wait = std::move(wait);
    current_->leaf = leaf;
    current_->suspendFrame = t.frameCount;
    current_->suspendSeq = seq_;
    current_->suspendFixed = t.fixedStepCount;
}

void CoroutineScheduler::SetLeaf(std::coroutine_handle<> leaf) {
    if (current_) current_->leaf = leaf;
}

void CoroutineScheduler::Resume(Entry& e) {
    if (e.dead || e.running) return;
    EngineState& s = EngineAccess::State();
    // A coroutine does not outlive its owner: if the handle no longer resolves, the entry is
    // killed instead of resumed.
    if (!s.store.Resolve(e.owner)) {
        Kill(e);
        return;
    }
    // Resumes nest when a body starts another coroutine. If A starts B, current_ is B until B
    // suspends, then A again, so A's next co_await is recorded on A.
    Entry* outer = current_;
    current_ = &e;
    e.running = true;
    ++depth_;
    e.leaf.resume();
    --depth_;
    e.running = false;
    current_ = outer;
    // Kill leaves the frame of a running entry alone, so it is destroyed here, now that it has
    // suspended.
    if (e.dead) {  // stopped from inside itself
        e.root = Routine();
        return;
    }
    if (e.root.done()) {
        if (auto error = e.root.handle().promise().error) {
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                what = ex.what();
            } catch (...) {
            }
            // Resolved again because the body may have destroyed its owner while running.
            auto* owner = static_cast<Behaviour*>(s.store.Resolve(e.owner));
            Log::Error("Coroutine of " + (owner ? EngineAccess::TypeNameOf(*owner) + " on \"" + owner->gameObject().name + "\"" : std::string("a destroyed behaviour")) +
                       " threw: " + what);
        }
        MarkDead(e);
        e.root = Routine();
    }
}

void CoroutineScheduler::MarkDead(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    auto it = byOwner_.find(Key(e.owner));
    if (it == byOwner_.end()) return;
    // The entry leaves the owner index now but stays in entries_, so a pass walking that list
    // keeps valid references.
    std::erase(it->second, &e);
    if (it->second.empty()) byOwner_.erase(it);
}

void CoroutineScheduler::Kill(Entry& e) {
    if (e.dead) return;
    MarkDead(e);
    if (!e.running) e.root = Routine();  // a running one is destroyed once it suspends
}

void CoroutineScheduler::Stop(std::uint64_t id) {
    for (auto& e : entries_)
        if (e->id == id) Kill(*e);
    if (depth_ == 0) Compact();
}

void CoroutineScheduler::StopAll(const Behaviour& owner) {
    auto it = byOwner_.find(Key(owner.handle()));
    if (it == byOwner_.end()) return;
    // Dead entries leave the list at the next compaction, after a phase.
    const std::vector<Entry*> live = it->second;
    // The loop needs its own copy, since each Kill erases from the owner's vector and drops the
    // vector once it is empty.
    for (Entry* e : live) Kill(*e);
}

void CoroutineScheduler::StopInvokes(const Behaviour& owner, std::string_view name) {
    auto it = byOwner_.find(Key(owner.handle()));
    if (it == byOwner_.end()) return;
    const std::vector<Entry*> live = it->second;
    // Plain coroutines have an empty invokeName and are skipped; an empty name argument matches
    // every invoke of the owner.
    for (Entry* e : live)
        if (!e->invokeName.empty() && (name.empty() || e->invokeName == name)) Kill(*e);
}

bool CoroutineScheduler::IsRunning(std::uint64_t id) const {
    for (const auto& e : entries_)
        if (e->id == id) return !e->dead;
    return false;
}

bool CoroutineScheduler::IsInvoking(const Behaviour& owner, std::string_view name) const {
    auto it = byOwner_.find(Key(owner.handle()));
    if (it == byOwner_.end()) return false;
    for (const Entry* e : it->second)
        if (!e->invokeName.empty() && (name.empty() || e->invokeName == name)) return true;
    return false;
}

bool CoroutineScheduler::Ready(const Entry& e, Phase phase, std::uint64_t seq) const {
    // An entry that suspended in pass 7 has suspendSeq 7 and can be picked from pass 8 on, so it
    // is resumed at most once per pass.
    if (e.dead || e.running || e.suspendSeq >= seq) return false;
    const TimeState& t = EngineAccess::State().time;
    using K = RoutineWait::Kind;
    switch (e.wait.kind) {
        case K::FixedUpdate: return phase == Phase::Fixed;
        case K::EndOfFrame: return phase == Phase::EndOfFrame;
        default: break;
    }
    if (phase != Phase::Update) return false;
    switch (e.wait.kind) {
        case K::NextFrame: return t.frameCount > e.suspendFrame;
        case K::ScaledTime: return t.frameCount > e.suspendFrame && t.time >= e.wait.until;
        case K::RealTime: return t.frameCount > e.suspendFrame && t.unscaledTime >= e.wait.until;
        case K::Until: return t.frameCount > e.suspendFrame && e.wait.condition && e.wait.condition();
        // Operations and coroutines have no frame test, so these waits may end in the first later
        // Update pass that finds them done.
        case K::Operation: return !e.wait.operation || e.wait.operation->isDone();
        case K::Coroutine: return !IsRunning(e.wait.coroutine);
        default: return false;
    }
}

void CoroutineScheduler::RunPhase(Phase phase) {
    const std::uint64_t seq = ++seq_;
    const std::size_t n = entries_.size();
    ++depth_;  // no compaction while walking
    // Entries added during the pass lie beyond n and wait for the next one. Indexing, unlike
    // iterators, survives the vector growing when a body calls Start.
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        bool ready = false;
        try {
            ready = Ready(e, phase, seq);
        } catch (const std::exception& ex) {
            Log::Error(std::string("WaitUntil condition threw: ") + ex.what());
            // A throwing condition would throw again on each pass, so its coroutine is ended.
            Kill(e);
        }
        if (ready) Resume(e);
    }
    --depth_;
    Compact();
}

void CoroutineScheduler::Compact() {
    if (depth_ != 0) return;
    std::erase_if(entries_, [](const auto& e) { return e->dead && !e->running; });
}

void CoroutineScheduler::Clear() {
    for (auto& e : entries_) e->dead = true;
    byOwner_.clear();
    // Frames are destroyed here; their locals' destructors may still read the engine.
    std::vector<std::unique_ptr<Entry>> doomed;
    // After the swap, a destructor that calls back into the scheduler sees an empty list rather
    // than one being torn down.
    doomed.swap(entries_);
    doomed.clear();
}

}  // namespace engine
