/*
 * A block with no state of its own: its height ignores the width, so measuring it needs no layout,
 * and it adds nothing to copied text.
 */
#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** "---", "___" or "***": a line across, always 22 high. */
class MarkdownParser::HorizontalRuler : public Element
{
public:
    using Element::Element;

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float) override                { return 22.0f; }
    float getTopMargin() override                           { return 10.0f; }
    juce::String getTextToCopy() const override             { return {}; }
};

} // namespace kobu
