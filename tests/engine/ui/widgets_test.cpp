// Widget semantics: which setters notify, what a press does to each widget, and
// the state the image, line graph and animator keep.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/line_graph.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_animator.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Adds a ready canvas to the shared fixture. The base is constructed before this member, so the
// engine exists and the 800 × 600 screen size is already set when MakeCanvas reads it.
struct WidgetFixture : UiFixture {
    Canvas* canvas = MakeCanvas("Canvas");
    template <class T>
    T* Make(const char* name) {
        // Every widget made here gets the same 100 × 30 box at the canvas's bottom-left corner.
        // Two of them in one test would overlap, so tests that aim a pointer at separate objects
        // call MakeBox themselves.
        return MakeBox(name, canvas->transform(), 0, 0, 100, 30)->AddComponent<T>();
    }
};

// Each row sets up a slider, calls one setter and compares both the stored value and the
// notifications. The comparison is made after clamping and rounding: 2.4 in whole numbers becomes
// 2, which is already stored, so nothing is sent, while 6.6 becomes 7 and is sent as 7. Normalized
// 0.25 on a range of 10 to 20 is stored as 10 + 0.25 × 10 = 12.5.
TEST(SliderSetters, NotifyOnlyWhenTheStoredValueChanges) {
    enum Setter { Set, SetQuietly, SetNormalized };
    struct Case {
        const char* label;
        float min, max;
        bool whole;
        float start;
        Setter setter;
        float to;
        float expected;
        // The values listeners should receive, in order; an empty list means no notification at
        // all.
        std::vector<float> notified;
    } cases[] = {
        {"to its current value", 0, 1, false, 0.5f, Set, 0.5f, 0.5f, {}},
        {"to a new value", 0, 1, false, 0.5f, Set, 0.75f, 0.75f, {0.75f}},
        {"without notify", 0, 1, false, 0.5f, SetQuietly, 0.75f, 0.75f, {}},
        {"above the range", 0, 1, false, 0.5f, Set, 3, 1, {1}},
        {"below the range, at the minimum", 0, 1, false, 0, Set, -2, 0, {}},
        {"whole numbers round", 0, 10, true, 2, Set, 6.6f, 7, {7}},
        {"whole numbers: same after rounding", 0, 10, true, 2, Set, 2.4f, 2, {}},
        {"whole numbers round halves to even", 0, 10, true, 0, Set, 2.5f, 2, {2}},
        {"normalized", 10, 20, false, 10, SetNormalized, 0.25f, 12.5f, {12.5f}},
        {"not a number goes to the minimum", 0, 1, false, 0.5f, Set, NAN, 0, {0}},
    };
    for (const auto& c : cases) {
        WidgetFixture f;
        auto* slider = f.Make<Slider>("Slider");
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        // The start value goes in after the range and the whole-number flag, because setters clamp
        // and round by them, and before the listener is added, so that `seen` holds only what the
        // setter under test sends.
        slider->SetValueWithoutNotify(c.start);
        std::vector<float> seen;
        slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
        if (c.setter == Set) slider->SetValue(c.to);
        else if (c.setter == SetQuietly) slider->SetValueWithoutNotify(c.to);
        else slider->SetNormalizedValue(c.to);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.label;
        // Unlike the stored value, the notified values are compared exactly, so expected numbers
        // should be exact in binary, as 0.75 and 12.5 are.
        EXPECT_EQ(seen, c.notified) << c.label;
    }
}

TEST(SliderVisuals, FillAndHandleFollowTheValue) {
    WidgetFixture f;
    auto* slider = f.Make<Slider>("Slider");
    GameObject* fill = CreateUiObject("Fill", &slider->transform());
    GameObject* handle = CreateUiObject("Handle", &slider->transform());
    // Both parts are handed over before SetValue, whose update moves their anchors. The slider is
    // a quarter full at 0.25, so the fill ends and the handle starts at a quarter of the track's
    // width.
    slider->fillRect = static_cast<RectTransform*>(&fill->transform());
    slider->handleRect = static_cast<RectTransform*>(&handle->transform());
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin().x, 0.25f);

    // A drag three quarters along the track moves the value there.
    const auto corners = slider->rectTransform()->GetWorldCorners();
    // Corners 0 and 2 are opposite, so this interpolates from the left edge to the right one and
    // holds wherever the canvas puts the track. The y of the drag lies 5 above the lower edge,
    // within the box's height of 30.
    const float x = corners[0].x + (corners[2].x - corners[0].x) * 0.75f;
    EXPECT_TRUE(slider->DragTo({x, corners[0].y + 5, 0}));
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
}

// Each row after the first turns off a single condition, so a failure names the check that was
// lost. Press reports whether the click happened, and by the time it returns the listener must
// have run exactly once or not at all.
TEST(ButtonPress, IgnoredUnlessActiveEnabledAndInteractable) {
    struct Case { const char* label; bool active, enabled, interactable, clicked; } cases[] = {
        {"all on", true, true, true, true},
        {"not interactable", true, true, false, false},
        {"disabled", true, false, true, false},
        {"inactive", false, true, true, false},
    };
    for (const auto& c : cases) {
        WidgetFixture f;
        auto* button = f.Make<Button>("Button");
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        button->interactable = c.interactable;
        button->SetEnabled(c.enabled);
        button->gameObject().SetActive(c.active);
        EXPECT_EQ(button->Press(), c.clicked) << c.label;
        EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.label;
    }
}

// The button's state colour is multiplied into the image's own colour, not put in its place. Red
// (1, 0, 0, 1) times the disabled (0.5, 0.5, 0.5, 0.5) gives (0.5, 0, 0, 0.5), while the white
// normal colour leaves red as it is.
TEST(ButtonTint, FollowsInteractable) {
    WidgetFixture f;
    auto* image = f.Make<Image>("Button");
    auto* button = image->gameObject().AddComponent<Button>();
    button->normalColor = Color(1, 1, 1, 1);
    button->disabledColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
    image->color = Color(1, 0, 0, 1);
    // The test refreshes the interface before each reading of displayColor, so that the tint
    // reflects the button's current state.
    UiSystem::Get().Refresh();
    EXPECT_EQ(image->displayColor(), Color(1, 0, 0, 1));
    button->interactable = false;
    UiSystem::Get().Refresh();
    EXPECT_EQ(image->displayColor(), Color(0.5f, 0, 0, 0.5f));
}

TEST(DropdownValue, NotifiesOnlyOnChangeAndRefreshesTheCaption) {
    WidgetFixture f;
    auto* dropdown = f.Make<Dropdown>("Dropdown");
    auto* caption = CreateUiObject("Label", &dropdown->transform())->AddComponent<Text>();
    dropdown->captionText = caption;
    std::vector<int> seen;
    dropdown->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    dropdown->SetValue(1);  // no options yet: nothing to choose
    EXPECT_EQ(dropdown->value(), 0);
    // Adding options also refreshes the caption: the value is still 0, so the first option's text
    // appears without a call to SetValue.
    dropdown->AddOptions({"1", "2", "3"});
    EXPECT_EQ(caption->text, "1");
    dropdown->SetValue(2);
    dropdown->SetValue(2);
    dropdown->SetValue(9);  // clamped to the last option, where it already is
    dropdown->SetValueWithoutNotify(0);
    // One notification comes from five calls: with no options the value stays 0, the first
    // SetValue(2) changes it, the second repeats it, 9 is clamped back to 2, and the return to 0
    // is quiet. The caption follows even the quiet change.
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(caption->text, "1");

    // Assigning the field goes past the dropdown's methods, so nothing updates the caption until
    // RefreshShownValue is called.
    dropdown->options = {"Level 1", "Pro Level 1"};  // rebuilt in place, as menus do
    dropdown->RefreshShownValue();
    EXPECT_EQ(caption->text, "Level 1");
    dropdown->ClearOptions();
    EXPECT_EQ(caption->text, "");
    EXPECT_EQ(seen, std::vector<int>{2});
}

TEST(DropdownValue, AnAuthoredValuePastTheOptionsIsClampedAtStart) {
    WidgetFixture f;
    auto* dropdown = f.Make<Dropdown>("Dropdown");
    dropdown->options = {"Low", "High"};
    // Value 1 is accepted while there are two options; shrinking the field directly afterwards
    // leaves it past the end, since no setter runs to clamp it.
    dropdown->SetValueWithoutNotify(1);
    dropdown->options = {"Only"};  // as content may leave it: value 1 of one option
    int notified = 0;
    dropdown->onValueChanged.AddListener([&](int) { ++notified; });
    // The listener is already attached when the first frame starts the dropdown, so this also
    // shows that the correction to 0 is made without a notification.
    f.engine.RunFrame();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(notified, 0);
}

TEST(DropdownList, OpensOnPressAndChoosingClosesIt) {
    WidgetFixture f;
    auto* dropdown = f.Make<Dropdown>("Dropdown");
    dropdown->options = {"Low", "High"};
    EXPECT_FALSE(dropdown->ChooseOption(1));  // the list is closed
    EXPECT_TRUE(dropdown->Press());
    EXPECT_TRUE(dropdown->isExpanded());
    EXPECT_TRUE(dropdown->ChooseOption(1));
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_FALSE(dropdown->isExpanded());
    // The list is closed again at this point, so the refused press below is due to the flag and
    // not to an open list.
    dropdown->interactable = false;
    EXPECT_FALSE(dropdown->Press());
}

TEST(InputFieldText, SettersAndTyping) {
    WidgetFixture f;
    auto* field = f.Make<InputField>("Input");
    auto* label = CreateUiObject("Text", &field->transform())->AddComponent<Text>();
    auto* hint = CreateUiObject("Placeholder", &field->transform())->AddComponent<Text>();
    field->textComponent = label;
    field->placeholder = hint;
    // The limit counts characters, not bytes, and holds for text that is set as well as for text
    // that is typed.
    field->characterLimit = 4;
    std::vector<std::string> changed, ended;
    field->onValueChanged.AddListener([&](std::string s) { changed.push_back(s); });
    field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });

    field->SetTextWithoutNotify("AB");
    EXPECT_EQ(label->text, "AB");
    // The placeholder shows only while the field is empty, and even a quiet change of text has to
    // switch it.
    EXPECT_FALSE(hint->enabled());
    field->SetText("AB");       // the same text
    field->SetText("ABCDEF");   // cut to the limit
    field->SetText("ABCDXY");   // cut to the same text: no change
    // Text is cut to four characters before it is compared with what is stored. "ABCDEF" becomes
    // "ABCD" and is sent once; "ABCDXY" is cut to the same "ABCD" and sends nothing.
    EXPECT_EQ(changed, (std::vector<std::string>{"ABCD"}));

    EXPECT_FALSE(field->TypeCharacters("x"));  // not editing
    ASSERT_TRUE(field->ActivateInputField());
    // The two backspaces take D and then C from "ABCD", leaving room for two characters. In UTF-8
    // é takes two bytes, so a limit counted in bytes would be used up by "ABé" and the "!" would
    // be refused.
    field->TypeCharacters("\b\bé!");            // é is one character
    EXPECT_EQ(field->text(), "ABé!");
    field->TypeCharacters("Z");                 // at the limit
    EXPECT_EQ(field->text(), "ABé!");
    field->TypeCharacters("\n");                // ends a single-line edit
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ABé!"}));
    // Typing notifies after each character, backspaces included, so the steps in between appear
    // too. The refused "Z" and the newline leave the text alone and add no entry.
    EXPECT_EQ(changed, (std::vector<std::string>{"ABCD", "ABC", "AB", "ABé", "ABé!"}));

    field->SetTextWithoutNotify("");
    EXPECT_TRUE(hint->enabled());
    EXPECT_EQ(changed.size(), 5u);
}

TEST(InputFieldFocus, TouchingElsewhereEndsTheEdit) {
    WidgetFixture f;
    auto* field = UiFixture::MakeBox("Input", f.canvas->transform(), 0, 0, 100, 40)->AddComponent<InputField>();
    field->gameObject().AddComponent<Image>();
    // This box spans x from 200 to 300, so a press at (250, 20) lands on it and clear of the
    // field, which ends at x = 100.
    UiFixture::MakeBox("Back", f.canvas->transform(), 200, 0, 100, 40)->AddComponent<Image>();
    int ends = 0;
    field->onEndEdit.AddListener([&](std::string) { ++ends; });
    UiSystem& ui = UiSystem::Get();
    ui.PointerDown({50, 20});
    ui.PointerUp({50, 20});
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(ui.TypeCharacters("hi"));
    // The press alone ends the edit, with no release needed. After it no field has focus, so typed
    // characters are reported as unused and the text stays "hi".
    ui.PointerDown({250, 20});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(ui.TypeCharacters("more"));
    EXPECT_EQ(field->text(), "hi");
}

TEST(ImageState, FillAmountIsClampedAndOverrideShowsFirst) {
    WidgetFixture f;
    auto* image = f.Make<Image>("Image");
    image->sprite = "Parts/Turbo";
    EXPECT_EQ(image->activeSprite(), "Parts/Turbo");
    // The override wins over the sprite for as long as it is set, so both fields can hold a name
    // at once.
    image->overrideSprite = "Web/Poster";
    EXPECT_EQ(image->activeSprite(), "Web/Poster");
    // The fill amount is kept within 0 to 1: -1 is stored as 0 and 7 as 1, while 0.4 passes
    // through unchanged.
    for (auto [in, out] : {std::pair{0.4f, 0.4f}, {-1.0f, 0.0f}, {7.0f, 1.0f}}) {
        image->SetFillAmount(in);
        EXPECT_FLOAT_EQ(image->fillAmount(), out) << in;
    }
}

TEST(RawImageState, UvRectScrolls) {
    WidgetFixture f;
    auto* raw = f.Make<RawImage>("Compass");
    EXPECT_EQ(raw->uvRect(), Rect(0, 0, 1, 1));
    raw->SetUVRect({0.25f, 0, 0.5f, 1});
    EXPECT_EQ(raw->uvRect(), Rect(0.25f, 0, 0.5f, 1));
}

TEST(LineGraphPoints, KeepTheirXAndRedrawRebuildsTheStrip) {
    WidgetFixture f;
    auto* graph = f.Make<LineGraph>("PowerCurve");
    graph->Points = {{0, 0}, {10, 0}, {20, 0}};
    graph->LineThickness = 2;
    // Only the height is replaced, so the middle point goes from (10, 0) to (10, 5). With three
    // points the valid indices are 0 to 2, so the later call with 3 logs an error and leaves the
    // points alone.
    graph->SetY(1, 5);
    LogCapture log;
    graph->SetY(3, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "out of range"));
    EXPECT_EQ(graph->Points[1], Vec2(10, 5));
    EXPECT_EQ(graph->Points[0].x, 0);
    // The count is compared with its value just before the call, so redraws caused by the setup
    // above do not matter.
    const int before = graph->redrawCount();
    graph->Redraw();
    EXPECT_EQ(graph->redrawCount(), before + 1);
    // The strip holds two vertices for each point, one on each side of the line, hence 3 × 2 = 6.
    // This is an ASSERT because the lines below index into the strip.
    ASSERT_EQ(graph->strip().size(), 6u);
    // Either side of the first point, one thickness apart across the line.
    EXPECT_NEAR((graph->strip()[0] - graph->strip()[1]).magnitude(), 2, 1e-4f);
    EXPECT_NEAR((graph->strip()[0] + graph->strip()[1]).x * 0.5f, 0, 1e-4f);
}

TEST(UiAnimatorStates, PlayTagsAndTimedTransitions) {
    WidgetFixture f;
    auto* animator = f.Make<UiAnimator>("Popup");
    // The arguments are the state's name, its tag, its length in seconds and, optionally, the
    // state that follows. The first state added becomes the current one, and Idle names no
    // successor, so it stays.
    animator->AddState("Idle", "Idle", 0);
    animator->AddState("PopupNotification", "Showing", 1.5f, "Idle");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));
    animator->Play("PopupNotification");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("PopupNotification"));
    animator->Advance(1.0f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Showing"));
    // Normalized time is elapsed time over the state's length, here 1.0 / 1.5, about 0.667.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f / 1.5f, 1e-5f);
    // The second already advanced plus 0.6 makes 1.6 seconds, past the length of 1.5, so the
    // animator moves on to Idle by itself.
    f.engine.RunFor(0.6f);  // frames advance it past its length
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Idle"));

    LogCapture log;
    // Playing an unknown name keeps the current state and logs a warning that contains the name.
    animator->Play("Nope");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
}

TEST(UiAnimatorStates, ACycleOfEmptyStatesDoesNotHang) {
    WidgetFixture f;
    auto* animator = f.Make<UiAnimator>("Loop");
    animator->AddState("A", "", 0, "B");
    animator->AddState("B", "", 0, "A");
    // Both states have no length and lead to each other, so following transitions until the time
    // is used up would never finish. The point is that Advance returns at all; either state is
    // accepted afterwards.
    animator->Advance(1);
    const auto name = animator->GetCurrentAnimatorStateInfo(0).name;
    EXPECT_TRUE(name == "A" || name == "B");
}

}  // namespace
}  // namespace engine::test
