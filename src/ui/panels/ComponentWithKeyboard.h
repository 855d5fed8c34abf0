#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A component that holds an on-screen keyboard, which others (the editor, scripts that
    reach the keyboard of a layout) can ask for without knowing the panel's type.
*/
class ComponentWithKeyboard
{
public:
    virtual ~ComponentWithKeyboard() = default;

    /** The keyboard as a component; null when there is none. */
    virtual juce::Component* getKeyboard() const = 0;
};

} // namespace kobu
