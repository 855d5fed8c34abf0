#pragma once

#include "ui/laf/PathFactory.h"

namespace kobu
{

/** The icons of the MPE panel ("MPE Icons"): "delete" (the rows' delete button), "bypass"
    (the MPE switch) and one per gesture: "press", "slide", "glide", "stroke" and "lift".

    Names are normalised as path ids first, so "Bypass" and "Press" find their icons. A
    factory is cheap: the drawing code makes one whenever it needs a shape.
*/
class MPEPanelFactory : public PathFactory
{
public:
    juce::String getId() const override                 { return "MPE Icons"; }

    /** The icon for a name; an empty path for a name that is not one of the seven. */
    juce::Path createPath (const juce::String& name) const override;

    /** The seven icon ids in their order. */
    static juce::StringArray getIconIds();
};

} // namespace kobu
