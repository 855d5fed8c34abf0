#pragma once

#include "ui/laf/PathFactory.h"

namespace vantra
{

/** The icons of the node boxes and of the graph's breadcrumbs: the header buttons ("on",
    "close", "parameter"), the header markers ("clone", "midichain"), the copy marker
    ("newnode"), the container icons by node id ("chain", "split", "multi" ...) and the
    breadcrumb arrow ("next").

    Names are normalised like documentation links first ("Chain" finds "chain"); an unknown
    name gives an empty path.
*/
class NodeComponentFactory : public kobu::PathFactory
{
public:
    juce::String getId() const override                      { return "Vantra"; }
    juce::Path createPath (const juce::String& url) const override;
    juce::Array<Description> getHelpEntries() const override;

    /** The icon names in the order they are tested. */
    static const juce::StringArray& getIconNames();
};

} // namespace vantra
