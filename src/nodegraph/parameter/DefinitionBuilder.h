#pragma once

#include "nodegraph/parameter/Definition.h"

namespace vantra::parameter
{

/** Adds the parameter definitions of a node class to a list, each one set through the class's
    setParameter<P> (double).

    @code
    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<gain> b (*this, list);
        b.add<0> ("Gain", -100.0f, 0.0f, 0.1f, 5.42227f, 0.0f, "Decibel");
    }
    @endcode
*/
template <typename T>
class DefinitionBuilder
{
public:
    DefinitionBuilder (T& objectToUse, juce::Array<Definition>& listToFill)
        : object (objectToUse), list (listToFill)
    {}

    /** A parameter with a range; the text converter is a mode name ("Decibel", "Time" ...) or
        empty.
    */
    template <int P>
    void add (const juce::String& id, float min, float max, float step, float skew, float defaultValue,
              const juce::String& textConverter = {})
    {
        Definition d;
        d.descriptor.index = P;
        d.descriptor.setId (id);
        d.descriptor.min = min;
        d.descriptor.max = max;
        d.descriptor.step = step;
        d.descriptor.skew = skew;
        d.descriptor.defaultValue = defaultValue;
        d.descriptor.textConverterMode = (uint8_t) juce::jmax (0, Descriptor::getTextConverterModeIndex (textConverter));
        d.setterObject = &object;
        d.setter = [] (void* o, double v) { static_cast<T*> (o)->template setParameter<P> (v); };
        list.add (d);
    }

    /** A parameter that chooses one of the names: its range is 0 to the number of names - 1,
        in steps of 1.
    */
    template <int P>
    void addWithNames (const juce::String& id, const juce::StringArray& valueNames, float defaultValue)
    {
        add<P> (id, 0.0f, (float) juce::jmax (0, valueNames.size() - 1), 1.0f, 1.0f, defaultValue);
        list.getReference (list.size() - 1).valueNames = valueNames;
    }

private:
    T& object;
    juce::Array<Definition>& list;
};

} // namespace vantra::parameter
