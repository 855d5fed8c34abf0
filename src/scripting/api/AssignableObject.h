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

    /** True for objects whose elements scripts name by text (`component["text"]`): a text
        subscript then goes through getCachedIndex() instead of being read as a number.
    */
    virtual bool namesElementsByText() const                        { return false; }

    /** Reads one element of an object while the object exists, and void once it is gone. The
        debug entries of an object's elements hold one each (as a `juce::var()` function), so a
        watch-table row never keeps its object alive.
    */
    class IndexedValue
    {
    public:
        IndexedValue (AssignableObject& objectToRead, int indexToRead)
            : object (&objectToRead), index (indexToRead)
        {
        }

        juce::var operator()() const
        {
            if (auto* o = object.get())
                return o->getAssignedValue (index);

            return {};
        }

    private:
        juce::WeakReference<AssignableObject> object;
        int index;
    };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AssignableObject)
};

} // namespace kobu
