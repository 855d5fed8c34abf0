#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The framework's light editing style: dark text on a translucent white field, the green
    accent for focus and selection, the bold interface font at 14, and the whole text
    selected when the editor gains the focus. The caret and highlighted-text colours stay.
*/
void applyTextEditorStyle (juce::TextEditor& editor);

} // namespace kobu
