#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The interface of native objects that scripts index: `object[index] = value` calls
    assign(), `object[index]` calls getAssignedValue(). The subscript nodes turn the subscript
    into an integer themselves; getCachedIndex() maps a subscript value to an index for
    objects that name their elements.
*/
class AssignableObject
{
public:
    virtual ~AssignableObject()                                     { masterReference.clear(); }

    virtual void assign (int index, juce::var newValue) = 0;
    virtual juce::var getAssignedValue (int index) const = 0;
    virtual int getCachedIndex (const juce::var& indexExpression) const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AssignableObject)
};

} // namespace kobu
