#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A "-" list, one item per line, each with a bullet.

    The rows are indented by 1.2 times the body font size, 10 pixels apart, with 8 pixels above
    the first and below the last. A row's text is drawn where its link areas say, so that a
    click on a link in a list follows it as in a paragraph. The bullet (" \u2022 ") and the
    numbers of EnumerationList are set with their tops one font height above the row's first
    baseline.
*/
class MarkdownParser::BulletPointList : public Element
{
public:
    struct Row
    {
        juce::AttributedString content;
        MarkdownLayout layout;
        juce::Array<HyperLink> rowLinks;
    };

    BulletPointList (MarkdownParser* p, int line, const juce::Array<juce::AttributedString>& items,
                     const juce::Array<juce::Array<HyperLink>>& links);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 10.0f; }

    /** The hits in every row's text, placed where the row is drawn. */
    void searchInContent (const juce::String& searchString) override;

    juce::String getTextToCopy() const override;
    juce::String generateHtml() const override;
    virtual juce::String getListTag() const                 { return "ul"; }

    juce::Array<Row> rows;

protected:
    /** Draws the marker of a row; y is the row's first baseline, h the height left for it. */
    virtual void drawMarker (juce::Graphics& g, int rowIndex, juce::Rectangle<float> area, float y, float h);

    const float listPadding = 8.0f, rowGap = 10.0f;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = -1.0f;
};

} // namespace kobu
