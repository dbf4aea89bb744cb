/*
 * Keeps the open dialogs in a vector, oldest first, and routes each answer to its handler. Show
 * and ShowList both add through Queue; Answer and Choose look a dialog up by id and take it out of
 * the vector before they call anything. Callers hold ids rather than positions, since adding or
 * removing a dialog can move the others.
 */
#include "engine/platform/dialogs.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {

std::uint32_t Dialogs::Show(DialogDef def) { return Queue(std::move(def), std::nullopt); }

std::uint32_t Dialogs::ShowList(DialogDef def, DialogList list) {
    // Calling an empty std::function throws, and Choose calls this one without a check.
    if (!list.onChoose) list.onChoose = [](int) {};
    return Queue(std::move(def), std::move(list));
}

std::uint32_t Dialogs::Queue(DialogDef def, std::optional<DialogList> list) {
    assert(!def.buttons.empty() && def.buttons.size() <= 2 && "a dialog has one or two buttons");
    if (def.buttons.empty()) def.buttons.push_back({"Ok", {}});
    if (def.buttons.size() > 2) {
        Log::Warning("dialog \"" + def.title + "\" has more than two buttons; showing the first two");
        def.buttons.resize(2);
    }
    OpenDialog& d = open_.emplace_back();
    d.id = nextId_++;
    d.def = std::move(def);
    d.list = std::move(list);
    // One counter a row, so SetRowImage can index both vectors after checking the row once.
    if (d.list) d.pictureRevisions.assign(d.list->rows.size(), 0);
    // After id 4294967295 the counter wraps to 0, which must not be given out.
    if (nextId_ == 0) nextId_ = 1;
    if (onShown) onShown(d);
    return d.id;
}

bool Dialogs::Answer(std::uint32_t id, int index) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const OpenDialog& d) { return d.id == id; });
    if (it == open_.end() || index < 0 || index >= static_cast<int>(it->def.buttons.size())) return false;
    // Moved out first: a handler that shows a dialog may reallocate open_, and answering the same
    // id again from inside it finds nothing.
    OpenDialog closed = std::move(*it);
    open_.erase(it);
    if (onAnswered) onAnswered(closed, index);
    if (auto& handler = closed.def.buttons[static_cast<std::size_t>(index)].onPress) handler();
    return true;
}

// Buttons are tried before rows, so a row titled like a button cannot be chosen by its label.
bool Dialogs::AnswerOldest(std::string_view label) {
    if (open_.empty()) return false;
    const OpenDialog& d = open_.front();
    for (std::size_t i = 0; i < d.def.buttons.size(); ++i)
        if (d.def.buttons[i].label == label) return Answer(d.id, static_cast<int>(i));
    if (d.list)
        for (std::size_t i = 0; i < d.list->rows.size(); ++i)
            if (d.list->rows[i].title == label) return Choose(d.id, static_cast<int>(i));
    return false;
}

bool Dialogs::Choose(std::uint32_t id, int row) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const OpenDialog& d) { return d.id == id; });
    if (it == open_.end() || !it->list || row < 0 || row >= static_cast<int>(it->list->rows.size())) return false;
    OpenDialog closed = std::move(*it);
    open_.erase(it);
    if (onChosen) onChosen(closed, row);
    closed.list->onChoose(row);
    return true;
}

// Neither onAnswered nor onChosen hears of this.
bool Dialogs::Close(std::uint32_t id) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const OpenDialog& d) { return d.id == id; });
    if (it == open_.end()) return false;
    open_.erase(it);
    return true;
}

bool Dialogs::SetRowImage(std::uint32_t id, int row, std::vector<std::uint8_t> image) {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const OpenDialog& d) { return d.id == id; });
    if (it == open_.end() || !it->list || row < 0 || row >= static_cast<int>(it->list->rows.size())) return false;
    it->list->rows[static_cast<std::size_t>(row)].image = std::move(image);
    // A picture given at opening is revision 0; its first replacement makes it 1.
    ++it->pictureRevisions[static_cast<std::size_t>(row)];
    return true;
}

// The pointer leads into open_, so it holds only until a dialog is added or removed.
const OpenDialog* Dialogs::Find(std::uint32_t id) const {
    auto it = std::find_if(open_.begin(), open_.end(), [id](const OpenDialog& d) { return d.id == id; });
    return it == open_.end() ? nullptr : &*it;
}

}  // namespace engine
