/*
 * Fills the markdown style from the sheets that apply to a component: colours and font from its
 * own sheet, sizes and margins from those of the four headline levels. Values that no sheet
 * supplies keep their defaults, and without a sheet for the component the default style is
 * returned whole.
 */
#include "markdown/MarkdownLayout.h"

#include "ui/css/Selector.h"
#include "ui/css/StyleSheet.h"
#include "ui/css/StyleSheetCollection.h"

/*  The half of MarkdownLayout::StyleData that reads the CSS engine's style sheets: the markdown
    layout knows nothing of the interface, the sheets live there.
*/

namespace kobu
{

template <typename StyleSheetCollection>
MarkdownLayout::StyleData MarkdownLayout::StyleData::fromStyleSheet (StyleSheetCollection& css, juce::Component* c)
{
    StyleData s;
    auto sheet = css.getForComponent (c);

    if (sheet == nullptr)
        return s;

    using simple_css::ElementType;
    const simple_css::PseudoState plain (0);
    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 100.0f);

    constexpr ElementType headlineTypes[4] = { ElementType::Headline1, ElementType::Headline2,
                                               ElementType::Headline3, ElementType::Headline4 };
    constexpr float defaultTopMargins[4] = { 29.1f, 24.4f, 19.1f, 5.0f };
    constexpr float defaultBottomMargin = 10.1f;

    simple_css::StyleSheet::Ptr headlines[4];

    for (int i = 0; i < 4; ++i)
        headlines[i] = css.getForComponentAndSelector (c, simple_css::Selector (headlineTypes[i]));

    s.bgColour = sheet->getColourOrGradient (area, { "background-color", plain }, s.bgColour).colour;
    s.textColour = sheet->getColourOrGradient (area, { "color", plain }, s.textColour).colour;

    s.font = sheet->getFont (plain, area);
    s.fontSize = s.font.getHeight();
    s.boldFont = s.font.boldened();
    s.useSpecialBoldFont = true;

    // There is one colour for all headlines; the first level that has a sheet decides it.
    for (const auto& h : headlines)
    {
        if (h != nullptr)
        {
            s.headlineColour = h->getColourOrGradient (area, { "color", plain }, s.headlineColour).colour;
            break;
        }
    }

    int numUsedMargins = 0;

    for (int i = 0; i < 4; ++i)
    {
        const auto& h = headlines[i];

        if (h == nullptr)
            continue;

        // Headline sizes are factors of the text size: 32 pixels over a text of 16 is stored as 2.
        // The default is turned into pixels first, so a missing property gives the old factor
        // back.
        if (s.fontSize > 0.0f)
            s.headlineFontSize[i] = h->getPixelValue (area, { "font-size", plain }, s.headlineFontSize[i] * s.fontSize) / s.fontSize;

        // Entries are packed without gaps. If only levels 1 and 3 have sheets, they fill entries 0
        // and 1, and elementType tells the level.
        auto& m = s.margins[numUsedMargins++];
        m.elementType = (int) headlineTypes[i];
        m.top = h->getPixelValue (area, { "margin-top", plain }, defaultTopMargins[i]);
        m.bottom = h->getPixelValue (area, { "margin-bottom", plain }, defaultBottomMargin);
    }

    return s;
}

// The template's body is visible only here, so another collection type needs its own instantiation
// beside this one.
template MarkdownLayout::StyleData MarkdownLayout::StyleData::fromStyleSheet (simple_css::StyleSheet::Collection&, juce::Component*);

} // namespace kobu
