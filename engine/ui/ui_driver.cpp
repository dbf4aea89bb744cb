/*
 * Plays interface actions and reads widget state by slash-separated object path. An action first
 * resolves its path, then either calls the methods of the widget found by Reach (Press, SetSlider,
 * SetToggle, PickOption, Type) or sends pointer events at the object's centre through UiSystem
 * (Tap, Hold, Release). Both ways run the widget's handlers inside Guard, which turns exceptions
 * into a failed result. The readers skip the checks for activity, canvas and interactability, so
 * they also answer for objects that are switched off. Hold leaves its press stored in UiSystem,
 * and Release must follow to end it.
 */
#include "engine/ui/ui_driver.h"

#include <exception>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

UiResult Ok() { return {true, {}}; }
UiResult Fail(std::string message) { return {false, std::move(message)}; }

std::string Quote(std::string_view path) { return "'" + std::string(path) + "'"; }

// The parts are views into `path`, so they are valid only as long as its characters are. Empty
// parts are kept: "a//b" gives "a", "" and "b".
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // With <= instead of <, an empty path still yields one empty part, so front() on the result is
    // valid, and "a/" yields "a" and "" rather than passing for "a".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Climbs from the object to its root and puts each parent's name in front, so the result has the
// same form as the paths Locate takes.
std::string PathOf(const GameObject& go) {
    std::string path = go.name;
    for (Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

// Among children with the same name the first in child order wins; the later ones cannot be
// reached by path.
Transform* ChildNamed(const Transform& parent, std::string_view name) {
    for (Transform* c : parent.children())
        if (c->gameObject().name == name) return c;
    return nullptr;
}

// The object at the path, or null with `why` saying where the path broke off.
GameObject* Locate(std::string_view path, std::string* why) {
    const auto parts = Split(path);
    // A leading slash is refused here as well, since it makes the first part empty.
    if (path.empty() || parts.front().empty()) {
        if (why) *why = "empty object path";
        return nullptr;
    }
    std::string best;  // the longest prefix found, for the message
    // Several roots may share a name, so a root whose children do not match is passed over and the
    // search goes on. Within one root there is no going back to try a second child of the same
    // name.
    for (GameObject* root : GameObject::AllObjects(true)) {
        if (root->transform().parent() || root->name != parts.front()) continue;
        Transform* at = &root->transform();
        // Part 0 is the root itself, so the children start at 1. For "CarUI/RaceUI/Gear" without a
        // Gear, the loop stops at i = 2 with `at` on RaceUI, and the message reads 'CarUI/RaceUI'
        // has no child 'Gear'. Reaching i == 3 means that all the parts matched.
        std::size_t i = 1;
        for (; i < parts.size(); ++i) {
            Transform* next = ChildNamed(*at, parts[i]);
            if (!next) break;
            at = next;
        }
        if (i == parts.size()) return &at->gameObject();
        // Filled once, so with several roots of that name the message describes the first one
        // tried.
        if (why && best.empty())
            best = Quote(PathOf(at->gameObject())) + " has no child '" + std::string(parts[i]) + "'";
    }
    if (why) *why = "no object at " + Quote(path) + (best.empty() ? ": no root object named '" +
                                                                        std::string(parts.front()) + "'"
                                                                  : ": " + best);
    return nullptr;
}

// The path's object, active in the hierarchy, or an error naming the object switched off.
GameObject* LocateActive(std::string_view path, std::string& error) {
    GameObject* go = Locate(path, &error);
    if (!go) return nullptr;
    if (!go->activeInHierarchy()) {
        // The walk does not stop at the first inactive object, so `off` ends as the highest one
        // switched off. Switching on a lower one alone would not make the path active.
        const GameObject* off = go;
        for (Transform* t = &go->transform(); t; t = t->parent())
            if (!t->gameObject().activeSelf()) off = &t->gameObject();
        error = Quote(path) + " is inactive (" + Quote(PathOf(*off)) + " is switched off)";
        return nullptr;
    }
    return go;
}

// One enabled Canvas at any height is enough, on the object itself or on a parent.
bool UnderEnabledCanvas(const GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (c->enabled()) return true;
    return false;
}

const char* KindName(const Selectable& s) {
    if (ComponentCast<const Button>(&s)) return "Button";
    if (ComponentCast<const Toggle>(&s)) return "Toggle";
    if (ComponentCast<const Slider>(&s)) return "Slider";
    if (ComponentCast<const Dropdown>(&s)) return "Dropdown";
    if (ComponentCast<const InputField>(&s)) return "InputField";
    return "Selectable";
}

// The widget a touch on the path's object reaches: the nearest enabled selectable
// on it or above it. `accepts` says which kinds the action wants.
template <class Accepts>
Selectable* Reach(std::string_view path, const char* wanted, Accepts accepts, std::string& error) {
    GameObject* go = LocateActive(path, error);
    if (!go) return nullptr;
    // Remembered for the error message alone: the nearest disabled widget of a wanted kind,
    // reported when the climb finds no enabled selectable.
    const Selectable* disabled = nullptr;
    for (Transform* t = &go->transform(); t; t = t->parent()) {
        for (Selectable* s : t->gameObject().GetComponents<Selectable>()) {
            // A disabled selectable does not stop the climb; an enabled one higher up can still
            // take the action.
            if (!s->enabled()) {
                if (!disabled && accepts(*s)) disabled = s;
                continue;
            }
            // The nearest enabled selectable decides, even when it is of the wrong kind. For
            // SetSlider on a label inside a Button that itself sits in a Slider, the answer is an
            // error naming the Button, not the Slider above it.
            if (!accepts(*s)) {
                error = Quote(path) + " reaches a " + KindName(*s) + " at " + Quote(PathOf(s->gameObject())) +
                        ", not a " + wanted;
                return nullptr;
            }
            if (!UnderEnabledCanvas(s->gameObject())) {
                error = Quote(path) + " is not under an enabled Canvas";
                return nullptr;
            }
            if (!s->IsInteractable()) {
                error = "the " + std::string(KindName(*s)) + " at " + Quote(PathOf(s->gameObject())) +
                        " is not interactable";
                return nullptr;
            }
            return s;
        }
    }
    error = disabled ? "the " + std::string(KindName(*disabled)) + " at " + Quote(PathOf(disabled->gameObject())) +
                           " is disabled"
                     : "no " + std::string(wanted) + " at " + Quote(path);
    return nullptr;
}

template <class T>
T* ReachAs(std::string_view path, const char* wanted, std::string& error) {
    // The downcast holds because Reach returns a selectable only after the predicate has accepted
    // it, and this predicate is the cast test for T itself.
    return static_cast<T*>(
        Reach(path, wanted, [](const Selectable& s) { return ComponentCast<const T>(&s) != nullptr; }, error));
}

// Runs the widget's handlers; a throwing handler becomes the result's error.
template <class F>
UiResult Guard(std::string_view path, F&& act) {
    // Declared outside the try, so the scope lasts through the handlers and through the catch
    // blocks that build the error.
    SceneManager::HandlerScope deferLoads;
    try {
        return act();
    } catch (const std::exception& e) {
        return Fail("a handler run by " + Quote(path) + " failed: " + e.what());
    } catch (...) {
        return Fail("a handler run by " + Quote(path) + " failed");
    }
}

// Looks on the named object alone, unlike Reach, which climbs to parents. `error` is written on
// failure and left as it was on success.
template <class T>
T* ReadAs(std::string_view path, const char* wanted, std::string* error) {
    std::string why;
    GameObject* go = Locate(path, &why);
    T* widget = go ? go->GetComponent<T>() : nullptr;
    if (go && !widget) why = "no " + std::string(wanted) + " at " + Quote(path);
    if (!widget && error) *error = why;
    return widget;
}

}  // namespace

// Passing null for the reason skips building the failure text.
GameObject* UiDriver::Find(std::string_view path) { return Locate(path, nullptr); }

UiResult UiDriver::Press(std::string_view path) {
    std::string error;
    // A slider is refused because a press has no value to give it. Any other selectable passes
    // this test, but one that none of the casts below match leaves `done` false and is reported as
    // having ignored the press.
    Selectable* s = Reach(path, "Button, Toggle, Dropdown or InputField",
                          [](const Selectable& w) { return !ComponentCast<const Slider>(&w); }, error);
    if (!s) return Fail(error);
    return Guard(path, [&] {
        bool done = false;
        if (auto* b = ComponentCast<Button>(s)) done = b->Press();
        else if (auto* t = ComponentCast<Toggle>(s)) done = t->Press();
        else if (auto* d = ComponentCast<Dropdown>(s)) done = d->Press();
        else if (auto* f = ComponentCast<InputField>(s)) done = f->ActivateInputField();
        return done ? Ok() : Fail(Quote(path) + " ignored the press");
    });
}

namespace {

// Takes the middle of the diagonal between corners 0 and 2, which is also the centre of a rotated
// rectangle. Corners (100, 50) and (300, 90) give (200, 70).
Vec2 Centre(const RectTransform& rt) {
    const auto corners = rt.GetWorldCorners();
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

// Where a finger on the object would land, when nothing covers it there.
UiResult TouchPoint(std::string_view path, Vec2& centre) {
    std::string error;
    GameObject* go = LocateActive(path, error);
    if (!go) return Fail(error);
    const auto* rt = RectTransform::Of(&go->transform());
    if (!rt) return Fail(Quote(path) + " has no RectTransform to touch");
    if (!UnderEnabledCanvas(*go)) return Fail(Quote(path) + " is not under an enabled Canvas");
    centre = Centre(*rt);
    // The ray cast brings a stale layout up to date first and returns the topmost hit, which may
    // belong to another object.
    const auto hit = UiSystem::Get().Raycast(centre);
    if (!hit) return Fail("nothing takes a touch at the centre of " + Quote(path));
    // A hit on a child counts, such as the label on a button, and so does a hit on a parent, such
    // as the button's background when the path names a label that takes no touches. Anything
    // outside that line, a sibling included, is a cover.
    if (hit->gameObject != go && !hit->gameObject->transform().IsChildOf(go->transform()) &&
        !go->transform().IsChildOf(hit->gameObject->transform()))
        return Fail(Quote(path) + " is covered by " + Quote(PathOf(*hit->gameObject)));
    return Ok();
}

}  // namespace

UiResult UiDriver::Tap(std::string_view path) {
    Vec2 centre;
    if (UiResult r = TouchPoint(path, centre); !r) return r;
    return Guard(path, [&] {
        UiSystem& ui = UiSystem::Get();
        // Both events use the same point, but PointerUp casts again. If a down handler hides or
        // covers the object, the click is not sent. Success means that the events went out, not
        // that a widget reacted to them.
        ui.PointerDown(centre);
        ui.PointerUp(centre);
        return Ok();
    });
}

UiResult UiDriver::Hold(std::string_view path) {
    Vec2 centre;
    if (UiResult r = TouchPoint(path, centre); !r) return r;
    return Guard(path, [&] {
        UiSystem::Get().PointerDown(centre);
        return Ok();
    });
}

UiResult UiDriver::Release(std::string_view path) {
    UiSystem& ui = UiSystem::Get();
    // Tested before the path, so with no press under way this is the error even for a path that
    // does not exist.
    if (!ui.pointerHeld()) return Fail("nothing is held to release at " + Quote(path));
    std::string error;
    // Locate rather than LocateActive: the down handlers may have switched the object off, and the
    // finger must still be lifted. The path chooses only the point of release; what was pressed is
    // remembered by UiSystem.
    GameObject* go = Locate(path, &error);
    if (!go) return Fail(error);
    // At the object's centre; where the finger is when the object has gone inactive since.
    const auto* rt = RectTransform::Of(&go->transform());
    const Vec2 at = rt && go->activeInHierarchy() ? Centre(*rt) : ui.pointerPosition();
    return Guard(path, [&] {
        ui.PointerUp(at);
        return Ok();
    });
}

UiResult UiDriver::SetSlider(std::string_view path, float value) {
    std::string error;
    auto* slider = ReachAs<Slider>(path, "Slider", error);
    if (!slider) return Fail(error);
    return Guard(path, [&] {
        // Sets the value on the slider itself, so the finger position and any held press in
        // UiSystem are not touched.
        slider->SetValue(value);
        return Ok();
    });
}

UiResult UiDriver::SetToggle(std::string_view path, bool on) {
    std::string error;
    auto* toggle = ReachAs<Toggle>(path, "Toggle", error);
    if (!toggle) return Fail(error);
    return Guard(path, [&] {
        // Pressing a toggle already in the wanted state would flip it away, so it is left alone
        // and its handlers do not run.
        if (toggle->isOn() != on) toggle->Press();
        // Read again after the press, because the toggle may have refused it or a handler may have
        // flipped it back.
        if (toggle->isOn() != on)
            return Fail(Quote(path) + " stays " + (toggle->isOn() ? "on: its group keeps one toggle on" : "off"));
        return Ok();
    });
}

UiResult UiDriver::PickOption(std::string_view path, int index) {
    std::string error;
    auto* dropdown = ReachAs<Dropdown>(path, "Dropdown", error);
    if (!dropdown) return Fail(error);
    const int count = static_cast<int>(dropdown->options.size());
    // Checked before the list is opened, so a bad index leaves the drop-down as it was. With 3
    // options the valid indices are 0 to 2.
    if (index < 0 || index >= count)
        return Fail("option " + std::to_string(index) + " of " + Quote(path) + " is out of range (" +
                    std::to_string(count) + " options)");
    return Guard(path, [&] {
        // A list that is already open is not pressed again before the choice.
        if (!dropdown->isExpanded()) dropdown->Press();
        return dropdown->ChooseOption(index) ? Ok() : Fail(Quote(path) + " ignored the choice");
    });
}

UiResult UiDriver::PickOption(std::string_view path, std::string_view optionText) {
    std::string error;
    auto* dropdown = ReachAs<Dropdown>(path, "Dropdown", error);
    if (!dropdown) return Fail(error);
    // The text must match exactly, and with duplicate texts the first one is chosen. The index
    // overload then finds the widget again and does the opening and choosing.
    for (std::size_t i = 0; i < dropdown->options.size(); ++i)
        if (dropdown->options[i] == optionText) return PickOption(path, static_cast<int>(i));
    std::string known;
    // Lists the choices for the message: Low and High become 'Low', 'High'.
    for (const auto& o : dropdown->options) known += (known.empty() ? "'" : ", '") + o + "'";
    return Fail(Quote(path) + " has no option '" + std::string(optionText) + "' (options: " + known + ")");
}

UiResult UiDriver::Type(std::string_view path, std::string_view text) {
    std::string error;
    auto* field = ReachAs<InputField>(path, "InputField", error);
    if (!field) return Fail(error);
    return Guard(path, [&] {
        // The field must be active before the old text is cleared and the new text typed, and the
        // edit is ended last. A field that refuses activation keeps its text.
        if (!field->ActivateInputField()) return Fail(Quote(path) + " ignored the tap");
        // Skipped for a field that is already empty, so it gets no needless text change.
        if (!field->text().empty()) field->SetText("");
        field->TypeCharacters(text);
        field->DeactivateInputField();
        return Ok();
    });
}

std::optional<TextState> UiDriver::ReadText(std::string_view path, std::string* error) {
    const Text* t = ReadAs<Text>(path, "Text", error);
    if (!t) return std::nullopt;
    return TextState{t->text, t->plainText(), t->color, t->shownFontSize(), t->isActiveAndEnabled()};
}

std::optional<ImageState> UiDriver::ReadImage(std::string_view path, std::string* error) {
    const Image* i = ReadAs<Image>(path, "Image", error);
    if (!i) return std::nullopt;
    // Both flags are given because they can differ: an enabled image under an inactive parent has
    // `enabled` true and `visible` false.
    return ImageState{i->activeSprite(), i->color, i->fillAmount(), i->enabled(), i->isActiveAndEnabled()};
}

std::optional<float> UiDriver::ReadSlider(std::string_view path, std::string* error) {
    const Slider* s = ReadAs<Slider>(path, "Slider", error);
    if (!s) return std::nullopt;
    return s->value();
}

// An optional that holds false still tests true in a condition, so callers must look at the
// contained value to learn the state.
std::optional<bool> UiDriver::ReadToggle(std::string_view path, std::string* error) {
    const Toggle* t = ReadAs<Toggle>(path, "Toggle", error);
    if (!t) return std::nullopt;
    return t->isOn();
}

std::optional<int> UiDriver::ReadDropdown(std::string_view path, std::string* error) {
    const Dropdown* d = ReadAs<Dropdown>(path, "Dropdown", error);
    if (!d) return std::nullopt;
    return d->value();
}

// A field with nothing typed gives an empty string; a missing field gives no value at all.
std::optional<std::string> UiDriver::ReadInput(std::string_view path, std::string* error) {
    const InputField* f = ReadAs<InputField>(path, "InputField", error);
    if (!f) return std::nullopt;
    return f->text();
}

}  // namespace engine
