#pragma once

#include "ui/laf/PathFactory.h"

namespace vantra::data::ui
{

/** The icons of the kinds of complex data, under the lower-case names of the kinds: "table",
    "sliderpack", "audiofile", "filter" and "displaybuffer". The slot button of a node's data
    editor shows the icon of its kind. Other names give an empty path.
*/
class DataTypeIconFactory : public kobu::PathFactory
{
public:
    DataTypeIconFactory() = default;

    juce::String getId() const override                             { return "DataTypes"; }
    juce::Path createPath (const juce::String& id) const override;
};

} // namespace vantra::data::ui
