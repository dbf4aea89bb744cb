/*
 * Routes each kind of pointer event to its own handler list, checking at the moment of the call
 * that the component is active and enabled, so an Up that arrives after disabling is dropped too.
 */
#include "engine/ui/event_trigger.h"

#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(EventTrigger) { EventTrigger::Describe(type); }

void EventTrigger::Describe(TypeRegistrar<EventTrigger>& type) {
    type.Field<&EventTrigger::pointerDown>("pointerDown")
        .Field<&EventTrigger::pointerUp>("pointerUp")
        .Field<&EventTrigger::pointerClick>("pointerClick")
        .Field<&EventTrigger::beginDrag>("beginDrag")
        .Field<&EventTrigger::drag>("drag")
        .Field<&EventTrigger::endDrag>("endDrag");
}

void EventTrigger::Fire(PointerEvent event) {
    if (!isActiveAndEnabled()) return;
    // There is no default case: a kind added to PointerEvent runs nothing until it gets a case
    // here.
    switch (event) {
        case PointerEvent::Down: pointerDown.Invoke(); break;
        case PointerEvent::Up: pointerUp.Invoke(); break;
        case PointerEvent::Click: pointerClick.Invoke(); break;
        case PointerEvent::BeginDrag: beginDrag.Invoke(); break;
        case PointerEvent::Drag: drag.Invoke(); break;
        case PointerEvent::EndDrag: endDrag.Invoke(); break;
    }
}

}  // namespace engine
