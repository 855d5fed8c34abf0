#pragma once

#include "markdown/ui/MarkdownBulletPointList.h"

namespace kobu
{

/** A numbered list: the rows of a bullet list with "1.", "2." ... in front, in the bold font
    (the style's own bold font as it is when it has one) and the text colour at 80 %.
*/
class MarkdownParser::EnumerationList : public BulletPointList
{
public:
    using BulletPointList::BulletPointList;

    juce::String getTextToCopy() const override;
    juce::String getListTag() const override                { return "ol"; }

protected:
    void drawMarker (juce::Graphics& g, int rowIndex, juce::Rectangle<float> area, float y, float h) override;
};

} // namespace kobu
