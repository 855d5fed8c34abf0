#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** A ">" line: a quote on a grey box with a bar at its left. */
class MarkdownParser::Comment : public Element
{
public:
    Comment (MarkdownParser* p, int line, const juce::AttributedString& s);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    float getTopMargin() override                           { return getPadding(); }
    void searchInContent (const juce::String& s) override;
    juce::String getTextToCopy() const override             { return content.getText(); }
    juce::String generateHtml() const override;

    float getPadding() const;

    juce::AttributedString content;

private:
    MarkdownLayout layout;
    float lastLayoutWidth = -1.0f, lastLayoutHeight = -1.0f;
};

} // namespace kobu
