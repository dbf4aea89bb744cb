#pragma once
// PopupPanel: plays queued one-line notifications one after another, each for
// the length of its popup animation, in the order they were added.

#include <deque>
#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
class Text;
class UiAnimator;
}  // namespace engine

class PopupPanel final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> popupText;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::UiAnimator> popupAnimator;

    void Start() override;
    void OnDisable() override;  // the queue sequence stops with the object

    void AddToQueue(std::string text);
    void ShowPopup(std::string text);

    bool playing() const { return queueChecker.has_value(); }
    std::size_t queued() const { return popupQueue.size(); }

private:
    engine::Routine CheckQueue();

    std::deque<std::string> popupQueue;
    std::optional<engine::Coroutine> queueChecker;
};
