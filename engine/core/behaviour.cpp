/*
 * Forwards component queries to the owning object and gives behaviours their enable state,
 * coroutines and delayed calls. The scheduler in the engine state does the timing: Invoke and
 * InvokeRepeating wrap a registered method in the InvokeLater routine and start it under the
 * method's name, by which CancelInvoke and IsInvoking find it again. Stops and queries on
 * coroutines tolerate having no engine.
 */
#include "engine/core/behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/internal/engine_state.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"

namespace engine {

const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view value) const { return gameObject_->tag == value; }
const TypeInfo* Component::typeInfo() const { return TypeInfo::Of(*this); }

bool Coroutine::IsRunning() const {
    EngineState* s = EngineAccess::StateOrNull();
    return s && id_ != 0 && s->coroutines.IsRunning(id_);
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The new flag is kept even when this returns; callbacks run here only for an awoken behaviour
    // on an active object in a running engine.
    if (!attached() || !EngineAccess::IsRunning(gameObject()) || !gameObject().activeInHierarchy() || !awoken_)
        return;
    // enabledCalled_ keeps the pair matched: no second OnEnable in a row, and no OnDisable without
    // an OnEnable before it.
    if (value && !enabledCalled_) EngineAccess::EnableBehaviour(*this);
    else if (!value && enabledCalled_) EngineAccess::DisableBehaviour(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabledCalled_; }

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (routine.empty()) return {};
    // attached() must come first: gameObject() dereferences the object pointer, which is null
    // until attachment.
    if (!attached() || !gameObject().activeInHierarchy() || !EngineAccess::IsRunning(gameObject())) {
        Log::Warning("StartCoroutine: \"" + (attached() ? gameObject().name : std::string("?")) +
                     "\" is inactive; the coroutine was not started");
        return {};
    }
    return EngineAccess::State().coroutines.Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(Coroutine coroutine) {
    if (EngineState* s = EngineAccess::StateOrNull(); s && !coroutine.empty()) s->coroutines.Stop(coroutine.id());
}

void Behaviour::StopAllCoroutines() {
    if (EngineState* s = EngineAccess::StateOrNull()) s->coroutines.StopAll(*this);
}

namespace {

// The parameters are copied into the coroutine frame, so only what they point to must outlive it.
// With a delay of 2 and a rate of 0.5, the waits ask for calls at about 2, 2.5 and 3 seconds.
Routine InvokeLater(Behaviour* self, const MethodInfo* method, float delay, float repeatRate, bool repeat) {
    co_await WaitForSeconds(delay);
    for (;;) {
        EngineAccess::Guarded(*self, method->name.c_str(), [&] { method->invoke(*self, {}); });
        if (!repeat) co_return;
        co_await WaitForSeconds(repeatRate);
    }
}

}  // namespace

void Behaviour::Invoke(std::string_view methodName, float delaySeconds) {
    // The negative rate makes `repeat` false, so the routine ends after one call.
    InvokeRepeating(methodName, delaySeconds, -1);
}

void Behaviour::InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatRate) {
    const TypeInfo* info = typeInfo();
    const MethodInfo* method = info ? info->FindMethod(methodName) : nullptr;
    if (!method || method->argument != ArgKind::None) {
        Log::Error("Invoke: \"" + std::string(methodName) + "\" is not a registered method without arguments of " +
                   EngineAccess::TypeNameOf(*this));
        return;
    }
    if (!gameObject().activeInHierarchy() || !EngineAccess::IsRunning(gameObject())) {
        Log::Warning("Invoke: \"" + gameObject().name + "\" is inactive; \"" + std::string(methodName) + "\" not scheduled");
        return;
    }
    const bool repeat = repeatRate >= 0;
    if (repeat && repeatRate == 0) {
        Log::Error("InvokeRepeating: the repeat rate must be above 0");
        return;
    }
    EngineAccess::State().coroutines.Start(*this, InvokeLater(this, method, delaySeconds, repeatRate, repeat),
                                           std::string(methodName));
}

void Behaviour::CancelInvoke() {
    if (EngineState* s = EngineAccess::StateOrNull()) s->coroutines.StopInvokes(*this, {});
}

void Behaviour::CancelInvoke(std::string_view methodName) {
    // The overload above passes an empty name to mean all pending calls, so an empty name given
    // here is ignored.
    if (EngineState* s = EngineAccess::StateOrNull(); s && !methodName.empty())
        s->coroutines.StopInvokes(*this, methodName);
}

bool Behaviour::IsInvoking(std::string_view methodName) const {
    EngineState* s = EngineAccess::StateOrNull();
    return s && s->coroutines.IsInvoking(*this, methodName);
}

}  // namespace engine
