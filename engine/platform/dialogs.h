#pragma once
// Native dialogs: a title, a message and one or two buttons, each with its
// handler; a list dialog also offers rows to choose one of (a platform
// service's picker). The open dialogs are state here; a windowed backend
// shows the first one and calls Answer or Choose, a headless run answers them
// from its script or test. Handlers run on the main thread, inside Answer and
// Choose.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DialogButton {
    std::string label;
    std::function<void()> onPress;  // may be empty: the button only closes the dialog
};

// A row of a list dialog: a title with a note beside it (a time, a size),
// a line or two under them, and a picture at the start.
struct DialogRow {
    std::string title;
    std::string detail;  // lines broken by '\n'
    std::string note;
    std::vector<std::uint8_t> image;  // PNG or JPEG bytes; empty: none
};

struct DialogDef {
    std::string title;
    std::string message;                // a list dialog shows it when it has no rows
    std::vector<DialogButton> buttons;  // one or two; on a list dialog the first is its cancel
};

// What makes a dialog a list dialog: rows to choose one of. Choosing a row
// closes the dialog and calls the chooser with the row's index; the dialog's
// own button labelled `chooseLabel` chooses the highlighted row.
struct DialogList {
    std::vector<DialogRow> rows;
    std::function<void(int row)> onChoose;
    std::string chooseLabel = "Select";
};

struct OpenDialog {
    std::uint32_t id = 0;
    DialogDef def;
    std::optional<DialogList> list;
    // One a row of a list dialog, going up whenever that row's picture changes.
    std::vector<std::uint32_t> pictureRevisions;

    bool isList() const { return list.has_value(); }
};

class Dialogs {
public:
    // Queues a dialog and returns its id (never 0). A definition without
    // buttons gets one "Ok"; more than two keep the first two (both asserted
    // in debug builds, since a native dialog offers at most two).
    std::uint32_t Show(DialogDef def);
    // Queues a list dialog, with its buttons as Show takes them.
    std::uint32_t ShowList(DialogDef def, DialogList list);

    // Presses button `index` of dialog `id`: the dialog closes, then its
    // handler runs (so a handler may open another dialog). False, and
    // nothing happens, for an unknown id or index.
    bool Answer(std::uint32_t id, int index);
    // Presses the button labelled `label` on the oldest open dialog; on a
    // list dialog without such a button, chooses the first row of that title.
    bool AnswerOldest(std::string_view label);
    // Chooses row `row` of list dialog `id`: it closes, then its chooser runs.
    // False, and nothing happens, for an unknown id, a dialog without rows to
    // choose or a row outside them.
    bool Choose(std::uint32_t id, int row);
    // Closes dialog `id` without running any of its handlers (its owner is
    // going away). False for an unknown id.
    bool Close(std::uint32_t id);
    // Replaces the picture of a row of an open list dialog (one that arrived
    // after the dialog opened). False for an unknown id or row.
    bool SetRowImage(std::uint32_t id, int row, std::vector<std::uint8_t> image);
    // The open dialog of that id; null when none.
    const OpenDialog* Find(std::uint32_t id) const;

    // Oldest first; valid until the next Show or Answer.
    std::span<const OpenDialog> open() const { return open_; }
    bool empty() const { return open_.empty(); }

    // Told of every dialog as it opens and of every press; the app prints them.
    std::function<void(const OpenDialog&)> onShown;
    std::function<void(const OpenDialog&, int index)> onAnswered;
    std::function<void(const OpenDialog&, int row)> onChosen;

private:
    std::uint32_t Queue(DialogDef def, std::optional<DialogList> list);

    std::vector<OpenDialog> open_;
    std::uint32_t nextId_ = 1;
};

}  // namespace engine
