#pragma once
// EventTrigger: handlers for the raw pointer events on its object, for controls
// that act while held (a throttle pedal: down starts, up stops) or while dragged.
// Like the platform's component of that name, it takes every kind of pointer
// event, so a press or drag that reaches its object goes no further up.

#include "engine/core/behaviour.h"
#include "engine/core/event.h"

namespace engine {

template <class T> class TypeRegistrar;

enum class PointerEvent { Down, Up, Click, BeginDrag, Drag, EndDrag };

class EventTrigger final : public Behaviour {
public:
    Event<> pointerDown;
    Event<> pointerUp;
    Event<> pointerClick;
    Event<> beginDrag;
    Event<> drag;
    Event<> endDrag;

    // Runs the handlers of one event; nothing unless active and enabled.
    void Fire(PointerEvent event);

    static void Describe(TypeRegistrar<EventTrigger>& type);
};

}  // namespace engine
