#pragma once

#include <juce_core/juce_core.h>

namespace kobu::multipage
{

/** The built-in style sheets of dialogs, by the name that "LayoutData"'s "StyleSheet" gives
    ("Dark", the default; an unknown name gives the dark sheet too). Owners apply one with
    Dialog::loadStyleFromLayoutData(), which appends the description's own "Style".
*/
struct DialogStyleSheets
{
    static juce::String getStyleSheet (const juce::String& name);
};

} // namespace kobu::multipage
