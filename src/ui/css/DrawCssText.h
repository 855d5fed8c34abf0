#pragma once

#include "ui/css/Selector.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::simple_css
{

/** Paints a text over the bounds of a component with its style sheet, taken from the
    collection of the nearest CSS root above it (the sheet of the component and the
    pseudo-element when the selector's type is set): alignment, font, colour and text shadows,
    in the component's pseudo-class state, with the ":empty" bit (0x200) added when extraState
    is set. The "content" of a rule for that state is drawn in place of the text, so a rule
    such as "#list:empty { content: 'Drop here'; }" shows a placeholder. Nothing is drawn
    without a root or a sheet.

    The dynamic components of a script interface draw their texts (a panel's text, the
    placeholder of an empty drag container) with it.
*/
void drawCssText (juce::Graphics& g, const juce::String& text, bool extraState, juce::Component& c,
                  const Selector& pseudoElement = {});

} // namespace kobu::simple_css
