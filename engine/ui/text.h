#pragma once
// Text: a line or block of text. The text keeps its rich-text markup as written;
// runs() gives the styled pieces and plainText() what a reader sees. With best fit
// on, the size shown is the largest from resizeTextMinSize to resizeTextMaxSize at
// which the text fits the rectangle (shownFontSize()).

#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_anchor.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text final : public Graphic {
public:
    std::string text;
    std::string font = "Arial";
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 14;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // Styled runs of the markup (one plain run when rich text is off).
    std::vector<TextRun> runs() const;
    std::string plainText() const;
    // The size the text is drawn at: fontSize, or the best fit.
    int shownFontSize() const;
    // Size of the text at its font size, unwrapped, as a layout wants it.
    float preferredWidth() const;
    float preferredHeight() const;

    static void Describe(TypeRegistrar<Text>& type);
};

}  // namespace engine
