/*
 * Answers what a text says and how much room it needs. Markup is resolved first, and measuring
 * works on the plain text, so tags take up no width. The measuring function is looked up on each
 * call and no result is kept, so a changed field counts from the next call on, and repeated calls
 * repeat the work.
 */
#include "engine/ui/text.h"

#include "engine/core/reflection.h"
#include "engine/ui/internal/text_measure.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                                  {"UpperCenter", TextAnchor::UpperCenter},
                                  {"UpperRight", TextAnchor::UpperRight},
                                  {"MiddleLeft", TextAnchor::MiddleLeft},
                                  {"MiddleCenter", TextAnchor::MiddleCenter},
                                  {"MiddleRight", TextAnchor::MiddleRight},
                                  {"LowerLeft", TextAnchor::LowerLeft},
                                  {"LowerCenter", TextAnchor::LowerCenter},
                                  {"LowerRight", TextAnchor::LowerRight}});
ENGINE_REGISTER_ENUM(FontStyle, {{"Normal", FontStyle::Normal},
                                 {"Bold", FontStyle::Bold},
                                 {"Italic", FontStyle::Italic},
                                 {"BoldAndItalic", FontStyle::BoldAndItalic}});
ENGINE_REGISTER_ENUM(HorizontalWrapMode, {{"Wrap", HorizontalWrapMode::Wrap},
                                          {"Overflow", HorizontalWrapMode::Overflow}});
ENGINE_REGISTER_ENUM(VerticalWrapMode, {{"Truncate", VerticalWrapMode::Truncate},
                                        {"Overflow", VerticalWrapMode::Overflow}});

ENGINE_REGISTER_COMPONENT(Text) { Text::Describe(type); }

void Text::Describe(TypeRegistrar<Text>& type) {
    type.Base<Graphic>()
        .Field<&Text::text>("text")
        .Field<&Text::font>("font")
        .Field<&Text::fontStyle>("fontStyle")
        .Field<&Text::fontSize>("fontSize")
        .Field<&Text::lineSpacing>("lineSpacing")
        .Field<&Text::supportRichText>("supportRichText")
        .Field<&Text::alignment>("alignment")
        .Field<&Text::horizontalOverflow>("horizontalOverflow")
        .Field<&Text::verticalOverflow>("verticalOverflow")
        .Field<&Text::resizeTextForBestFit>("resizeTextForBestFit")
        .Field<&Text::resizeTextMinSize>("resizeTextMinSize")
        .Field<&Text::resizeTextMaxSize>("resizeTextMaxSize");
}

namespace {

// Sizes can be asked for without a UiSystem; the monospace fallback may give other figures than
// the system's own function, so sizes taken before one exists need not hold afterwards.
ui_internal::TextMeasure Measure() {
    if (UiSystem* ui = UiSystem::Find()) return ui->textMeasure();
    return &ui_internal::MeasureMonospace;
}

}  // namespace

std::vector<TextRun> Text::runs() const {
    if (supportRichText) return ParseRichText(text);
    // Keeps the promise of ParseRichText that empty text gives no runs, instead of one empty run.
    if (text.empty()) return {};
    // The run's style stays at its defaults; the component's own fontStyle and fontSize are not
    // copied into it.
    TextRun run;
    run.text = text;
    return {run};
}

std::string Text::plainText() const { return supportRichText ? StripRichText(text) : text; }

int Text::shownFontSize() const {
    if (!resizeTextForBestFit) return fontSize;
    const RectTransform* rt = rectTransform();
    // Without a rectangle the search gets an empty box.
    const Vec2 box = rt ? rt->rect().size() : Vec2{0, 0};
    // Best fit ignores fontSize. The wrap flag goes along because wrapped text can fit a narrow
    // box at a larger size than a single line could.
    return ui_internal::FindBestFitSize(Measure(), plainText(), box, resizeTextMinSize, resizeTextMaxSize,
                                        lineSpacing, horizontalOverflow == HorizontalWrapMode::Wrap);
}

// The final 0 asks for no wrapping. Using fontSize and not shownFontSize() keeps the answer
// independent of the rectangle, which a layout may be about to change.
float Text::preferredWidth() const { return Measure()(plainText(), fontSize, lineSpacing, 0).x; }

float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    // Wrapped height depends on the rectangle's current width, so a layout has to settle the width
    // before it asks for the height.
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rt;
    return Measure()(plainText(), fontSize, lineSpacing, wrap ? rt->rect().width : 0).y;
}

}  // namespace engine
