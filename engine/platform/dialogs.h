#pragma once
// Native dialogs: a title, a message and one or two buttons, each with its
// handler. The open dialogs are state here; a windowed backend shows the
// first one and calls Answer, a headless run answers them from its script or
// test. Handlers run on the main thread, inside Answer.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DialogButton {
    std::string label;
    std::function<void()> onPress;  // may be empty: the button only closes the dialog
};

struct DialogDef {
    std::string title;
    std::string message;
    std::vector<DialogButton> buttons;  // one or two
};

struct OpenDialog {
    std::uint32_t id = 0;
    DialogDef def;
};

class Dialogs {
public:
    // Queues a dialog and returns its id (never 0). A definition without
    // buttons gets one "Ok"; more than two keep the first two (both asserted
    // in debug builds, since a native dialog offers at most two).
    std::uint32_t Show(DialogDef def);

    // Presses button `index` of dialog `id`: the dialog closes, then its
    // handler runs (so a handler may open another dialog). False, and
    // nothing happens, for an unknown id or index.
    bool Answer(std::uint32_t id, int index);
    // Presses the button labelled `label` on the oldest open dialog.
    bool AnswerOldest(std::string_view label);

    // Oldest first; valid until the next Show or Answer.
    std::span<const OpenDialog> open() const { return open_; }
    bool empty() const { return open_.empty(); }

    // Told of every dialog as it opens and of every press; the app prints them.
    std::function<void(const OpenDialog&)> onShown;
    std::function<void(const OpenDialog&, int index)> onAnswered;

private:
    std::vector<OpenDialog> open_;
    std::uint32_t nextId_ = 1;
};

}  // namespace engine
