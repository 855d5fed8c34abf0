/*
 * Keeps three parallel arrays with one entry per attribute and moves attribute values between a
 * Processor and a ValueTree, where entry i stands for the module's attribute firstIndex + i.
 */
#include "modules/modulators/StoredAttributes.h"

namespace kobu
{

void StoredAttributes::add (float initialValue, float defaultValue, bool isStored)
{
    values.add (initialValue);
    defaults.add (defaultValue);
    stored.add (isStored);
}

void StoredAttributes::store (juce::ValueTree& v, const Processor& p, int firstIndex) const
{
    for (int i = 0; i < values.size(); ++i)
    {
        const auto id = p.getAttributeId (firstIndex + i);

        if (id.isValid() && stored[i])
            v.setProperty (id, p.getAttribute (firstIndex + i), nullptr);
    }
}

void StoredAttributes::restore (const juce::ValueTree& v, Processor& p, int firstIndex) const
{
    for (int i = 0; i < values.size(); ++i)
    {
        const auto id = p.getAttributeId (firstIndex + i);

        // An invalid id or an entry that is not stored leaves the module's value untouched.
        if (id.isValid() && stored[i])
            p.setInternalAttribute (firstIndex + i, (float) v.getProperty (id, defaults[i]));
    }
}

} // namespace kobu
