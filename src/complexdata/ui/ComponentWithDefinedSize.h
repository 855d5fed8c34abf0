#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** A component that has one right size: the editors that embed it take that size instead of
    their own default.
*/
class ComponentWithDefinedSize
{
public:
    virtual ~ComponentWithDefinedSize() = default;

    /** The bounds the component wants, at (0, 0). */
    virtual juce::Rectangle<int> getFixedBounds() const = 0;
};

} // namespace kobu
