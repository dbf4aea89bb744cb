#include "engine/platform/dialogs.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {

std::uint32_t Dialogs::Show(DialogDef def) {
    assert(!def.buttons.empty() && def.buttons.size() <= 2 && "a dialog has one or two buttons");
    if (def.buttons.empty()) def.buttons.push_back({"Ok", {}});
    if (def.buttons.size() > 2) {
        Log::Warning("dialog \"" + def.title + "\" has more than two buttons; showing the first two");
        def.buttons.resize(2);
    }
    OpenDialog& d = open_.emplace_back(OpenDialog{nextId_++, std::move(def)});
    if (nextId_ == 0) nextId_ = 1;
    if (onShown) onShown(d);
    return d.id;
}

bool Dialogs::Answer(std::uint32_t id, int index) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const OpenDialog& d) { return d.id == id; });
    if (it == open_.end() || index < 0 || index >= static_cast<int>(it->def.buttons.size())) return false;
    OpenDialog closed = std::move(*it);
    open_.erase(it);
    if (onAnswered) onAnswered(closed, index);
    if (auto& handler = closed.def.buttons[static_cast<std::size_t>(index)].onPress) handler();
    return true;
}

bool Dialogs::AnswerOldest(std::string_view label) {
    if (open_.empty()) return false;
    const auto& buttons = open_.front().def.buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].label == label) return Answer(open_.front().id, static_cast<int>(i));
    return false;
}

}  // namespace engine
