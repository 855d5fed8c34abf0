#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The value of a style-sheet variable that a script gives, by its kind:
    - "path" and a script Path object: the path's stream as the memory block's Base64 text
      (the byte count, a point, then the characters), which the sheets read as a path;
    - "color": "#" and the eight upper-case hexadecimal digits of the colour that
      getColourValueFromVar() makes of the value (alpha first);
    - any other kind, or "path" with a value that is no path: the value as it is.

    The components' and the look-and-feel objects' "setStyleSheetProperty" and the dynamic
    widgets' colour variables all convert through it.
*/
juce::var getStyleSheetValueFromVar (const juce::var& value, const juce::String& kind);

} // namespace kobu
