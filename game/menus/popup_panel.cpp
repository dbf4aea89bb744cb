/*
 * Shows queued texts in a panel, one at a time. AddToQueue stores a text and starts CheckQueue if
 * no routine is held; CheckQueue passes the texts to ShowPopup and polls the animator between
 * them. queueChecker doubles as the running flag, so a routine that ends has to leave it empty.
 */
#include "game/menus/popup_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_animator.h"

ENGINE_REGISTER_COMPONENT(PopupPanel) {
    type.Field<&PopupPanel::popupText>("popupText")
        .Field<&PopupPanel::panel>("panel")
        .Field<&PopupPanel::popupAnimator>("popupAnimator")
        .Method<&PopupPanel::AddToQueue>("AddToQueue")
        .Method<&PopupPanel::ShowPopup>("ShowPopup");
}

void PopupPanel::Start() {
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
    popupQueue.clear();
}

// popupQueue is kept, so the next AddToQueue starts a routine that begins with the oldest text
// left.
void PopupPanel::OnDisable() { queueChecker.reset(); }

void PopupPanel::AddToQueue(std::string text) {
    popupQueue.push_back(std::move(text));
    if (!queueChecker) queueChecker = StartCoroutine(CheckQueue());
}

void PopupPanel::ShowPopup(std::string text) {
    if (engine::GameObject* p = panel.Get()) p->SetActive(true);
    if (engine::Text* t = popupText.Get()) t->text = std::move(text);
    if (engine::UiAnimator* animator = popupAnimator.Get()) animator->Play("PopupNotification");
}

engine::Routine PopupPanel::CheckQueue() {
    ShowPopup(popupQueue.front());
    popupQueue.pop_front();
    for (;;) {
        // The wait comes before the state test, so that an Idle state from before Play is not
        // taken for the end of the popup.
        co_await engine::WaitForNextFrame();
        engine::UiAnimator* animator = popupAnimator.Get();
        // Without an animator a popup has no length: the next one follows a frame later.
        if (animator && !animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle")) continue;
        if (popupQueue.empty()) {
            if (engine::GameObject* p = panel.Get()) p->SetActive(false);
            queueChecker.reset();
            co_return;
        }
        ShowPopup(popupQueue.front());
        popupQueue.pop_front();
    }
}
