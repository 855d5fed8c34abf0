#pragma once

#include <juce_core/juce_core.h>

namespace kobu::dyncomp
{

/** The default of a dynamic-component property: what a reader that falls back to defaults
    sees for a property that a component node does not have ("width" 128, "style" "Knob",
    "bgColour" 0x80000000 ...). Void for a name without a default ("animationSpeed",
    "dragMargin", "polyFX", "childComponents" and any unknown name).

    The defaults are never written into the nodes; the sliders, the colour and style pass of
    every dynamic widget and the drag containers' reading of "index" use them.
*/
juce::var getDefaultProperty (const juce::Identifier& id);

} // namespace kobu::dyncomp
