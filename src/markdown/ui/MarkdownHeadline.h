/*
 * Declares the heading block, whose layout is rebuilt by each getHeightForWidth() call and reused
 * by draw().
 */
#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A "#" line or the title of the front matter, levels 1 to 4; levels 1 to 3 are underlined. */
class MarkdownParser::Headline : public Element
{
public:
    // A level outside 1 to 4 is clamped, and an empty imageURL means no icon.
    Headline (MarkdownParser* p, int line, int level, const juce::String& imageURL,
              const juce::AttributedString& s, bool isFirst);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return topMargin; }
    void searchInContent (const juce::String& s) override;
    void addImageLinks (juce::Array<MarkdownLink>& links) override;
    juce::String getTextToCopy() const override             { return content.getText(); }
    juce::String generateHtml() const override;

    // draw() sets anchorY to 15 above the painted area, so it is 0 until the first paint.
    float topMargin = 0.0f, bottomMargin = 10.0f, anchorY = 0.0f;
    juce::String anchorURL;
    juce::AttributedString content;
    int level = 1;
    bool isFirst = false;
    MarkdownLink imageURL;

private:
    MarkdownLayout layout;
    // Stays invalid without an icon, and draw() then leaves the text at the left edge.
    juce::Image img;
};

} // namespace kobu
