#pragma once

#include "ui/laf/PathFactory.h"

namespace vantra::data::ui
{

/** The icons of the kinds of complex data, by the names of the kinds as
    brel::ExternalData::getDataTypeName() gives them ("Table", "SliderPack", "AudioFile",
    "Filter", "DisplayBuffer"), in any case. The slot button of a node's data editor, named
    after its kind, shows the icon of its kind. Other names give an empty path. Asking for any
    name lists the five kinds in iconIds; the factory's id is empty.
*/
class DataTypeIconFactory : public kobu::PathFactory
{
public:
    DataTypeIconFactory() = default;

    juce::Path createPath (const juce::String& id) const override;
};

} // namespace vantra::data::ui
