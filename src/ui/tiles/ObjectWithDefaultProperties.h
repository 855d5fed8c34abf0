#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <utility>

namespace kobu
{

/** An object whose properties are numbered, each number with an identifier and a default,
    and which writes them into a JSON object and reads them back.

    A JSON object here is a juce::DynamicObject held in a juce::var. Every read goes through
    getPropertyWithDefault(), so a missing key (or a value that is not an object at all) reads
    as the property's default; every write goes through storePropertyInObject(), which leaves
    out a value that equals the default it is given.

    The simple form keeps its properties in a list of juce::Value objects, index-aligned with
    the defaults (setDefaultValues()). The classes that describe themselves (the panels of the
    floating tiles, their colours, the tile's layout data) override the five operations
    instead and leave the lists empty.
*/
class ObjectWithDefaultProperties
{
public:
    ObjectWithDefaultProperties() = default;
    virtual ~ObjectWithDefaultProperties();

    /** A new JSON object with every property, each stored against its default. */
    virtual juce::var toDynamicObject() const;

    /** Reads every property from the object into the value list. */
    virtual void fromDynamicObject (const juce::var& object);

    /** The default of a property; void for an index outside the list. */
    virtual juce::var getDefaultProperty (int index) const;

    /** The number of properties. */
    virtual int getNumDefaultableProperties() const;

    /** The identifier of a property; the empty identifier for an index outside the list. */
    virtual juce::Identifier getDefaultablePropertyId (int index) const;

    //==============================================================================
    /** A copy of the property from the object; the property's default when the value holds
        no object or the object lacks the key.
    */
    juce::var getPropertyWithDefault (const juce::var& object, int index) const;

    /** Writes a value under the property's identifier; nothing when the first argument holds
        no object. A void (or undefined) value writes the property's default instead; a value
        equal to the given default (juce::var equality) is not written, unless that default is
        void or undefined, which forces the write.
    */
    void storePropertyInObject (juce::var object, int index, const juce::var& value,
                                const juce::var& defaultValue = {}) const;

    //==============================================================================
    /** Sets the identifiers and defaults of the simple form (and one value for each). */
    void setDefaultValues (const juce::Array<std::pair<juce::Identifier, juce::var>>& newDefaults);

    /** The value of a property of the simple form; a new, unconnected value outside the list. */
    juce::Value getValue (int index) const;

protected:
    juce::Array<std::pair<juce::Identifier, juce::var>> defaultProperties;
    juce::Array<juce::Value> values;

private:
    JUCE_DECLARE_NON_COPYABLE (ObjectWithDefaultProperties)
};

} // namespace kobu
