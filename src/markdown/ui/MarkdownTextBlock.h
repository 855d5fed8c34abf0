#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A paragraph: its styled text laid out at the width, 10 pixels below the previous block,
    with 5 pixels of room above and below the text.
*/
class MarkdownParser::TextBlock : public Element
{
public:
    TextBlock (MarkdownParser* p, int line, const juce::AttributedString& s, const juce::Array<HyperLink>& links);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return 10.0f; }
    void searchInContent (const juce::String& s) override   { searchInText (content, s); }
    juce::String getTextToCopy() const override             { return content.getText(); }
    juce::String generateHtml() const override;

    juce::AttributedString content;

private:
    MarkdownLayout layout;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = -1.0f;
    const float padding = 5.0f;
};

} // namespace kobu
