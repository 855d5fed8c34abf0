#pragma once

#include "markdown/ui/MarkdownBulletPointList.h"

namespace kobu
{

/** A numbered list: the rows of a bullet list with "1.", "2." ... in front. */
class MarkdownParser::EnumerationList : public BulletPointList
{
public:
    using BulletPointList::BulletPointList;

    juce::String getTextToCopy() const override;
    juce::String getListTag() const override                { return "ol"; }

protected:
    void drawMarker (juce::Graphics& g, int rowIndex, float x, float baseline) override;
};

} // namespace kobu
