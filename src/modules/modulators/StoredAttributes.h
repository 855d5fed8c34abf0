#pragma once

#include "core/modules/Processor.h"

namespace kobu
{

/** The attribute values of a built-in modulator: one value and one default per attribute, in
    index order. The module stores them in its state tree under the attribute ids and restores
    them from there (an absent property restores the default).
*/
class StoredAttributes
{
public:
    /** Appends an attribute; one that is not stored stays out of the state tree. */
    void add (float initialValue, float defaultValue, bool isStored = true);

    int size() const noexcept                               { return values.size(); }
    bool contains (int index) const noexcept                { return juce::isPositiveAndBelow (index, values.size()); }

    float get (int index) const noexcept                    { return contains (index) ? values[index] : 0.0f; }
    float getDefault (int index) const noexcept             { return contains (index) ? defaults[index] : 0.0f; }
    void set (int index, float value) noexcept              { if (contains (index)) values.set (index, value); }

    /** Writes every attribute under its id (the module's attribute firstIndex + i). */
    void store (juce::ValueTree& v, const Processor& p, int firstIndex) const;

    /** Reads every attribute through the module's setInternalAttribute(). */
    void restore (const juce::ValueTree& v, Processor& p, int firstIndex) const;

private:
    juce::Array<float> values, defaults;
    juce::Array<bool> stored;
};

} // namespace kobu
