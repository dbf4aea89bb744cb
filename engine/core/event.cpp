/*
 * Runs the calls that content attached to an event. Each call is resolved by name when it is
 * invoked: target object, component type, component, method, then argument. The first step that
 * fails logs an error and ends that call alone, so the later calls in the list still run.
 */
#include "engine/core/event.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace engine {
namespace {

// Fits a value to the method's parameter: exact, or int to float.
bool Fit(const Argument& in, ArgKind want, Argument& out) {
    ArgKind have = KindOf(in);
    // A method without a parameter accepts whatever the event carries and drops it, so a float
    // event can drive it.
    if (want == ArgKind::None) {
        out = {};
        return true;
    }
    if (have == want) {
        out = in;
        return true;
    }
    if (want == ArgKind::Float && have == ArgKind::Int) {
        out = static_cast<float>(std::get<int>(in));
        return true;
    }
    return false;
}

}  // namespace

void PersistentCall::Invoke(const Argument& eventValue) const {
    GameObject* go = target.Get();
    const std::string where = component + "." + method;
    if (!go) {
        Log::Error("Handler " + where + ": its target object is gone");
        return;
    }
    const TypeInfo* type = TypeInfo::Find(component);
    if (!type) {
        Log::Error("Handler " + where + " on \"" + go->name + "\": unknown component type");
        return;
    }
    Component* c = nullptr;
    for (const auto& candidate : go->components())
        if (type->IsInstance(*candidate)) {
            c = candidate.get();
            break;
        }
    if (!c) {
        Log::Error("Handler " + where + ": \"" + go->name + "\" has no " + component);
        return;
    }
    // The component's own type is searched first, so a method registered on a derived type is
    // found even when the call names the base type. The named type is the fallback.
    const TypeInfo* actual = TypeInfo::Of(*c);
    const MethodInfo* m = actual ? actual->FindMethod(method) : nullptr;
    if (!m) m = type->FindMethod(method);
    if (!m) {
        Log::Error("Handler " + where + ": no such registered method");
        return;
    }
    Argument arg;
    // A dynamic call with a float parameter and an event value of int 3 passes 3.0f; a float never
    // narrows to an int parameter.
    if (!Fit(dynamic ? eventValue : argument, m->argument, arg)) {
        Log::Error("Handler " + where + ": the argument does not fit its " + ToString(m->argument) + " parameter");
        return;
    }
    try {
        m->invoke(*c, arg);
    } catch (const std::exception& e) {
        Log::Error("Handler " + where + " on \"" + go->name + "\" threw: " + e.what());
    } catch (...) {
        Log::Error("Handler " + where + " on \"" + go->name + "\" threw");
    }
}

void EventBase::InvokePersistent(const Argument& value) const {
    auto calls = persistentCalls;  // a handler may change the list
    for (const PersistentCall& call : calls) call.Invoke(value);
}

}  // namespace engine
