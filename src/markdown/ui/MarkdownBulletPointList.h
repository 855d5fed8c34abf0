#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A "-" list, one item per line, each with a bullet. */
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
    juce::String getTextToCopy() const override;
    juce::String generateHtml() const override;
    virtual juce::String getListTag() const                 { return "ul"; }

    juce::Array<Row> rows;

protected:
    virtual void drawMarker (juce::Graphics& g, int rowIndex, float x, float baseline);

    const float rowGap = 6.0f, listPadding = 8.0f;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = 0.0f;
};

} // namespace kobu
