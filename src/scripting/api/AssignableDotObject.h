#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The interface of native objects whose members scripts read and write by name:
    `object.name` calls getDotProperty(), `object.name = value` calls setDotProperty().

    The dot operator asks this interface after an object's constants, so a constant of the same
    name wins.
*/
class AssignableDotObject
{
public:
    virtual ~AssignableDotObject() = default;

    /** Stores the value under the name; false when the object has no such member. */
    virtual bool setDotProperty (const juce::Identifier& name, const juce::var& newValue) = 0;

    /** The value of the member of that name. */
    virtual juce::var getDotProperty (const juce::Identifier& name) const = 0;
};

} // namespace kobu
