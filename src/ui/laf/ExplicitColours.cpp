#include "ui/laf/ExplicitColours.h"

#include <unordered_map>

namespace kobu
{

ExplicitColours& ExplicitColours::set (int colourId, juce::Colour colour)
{
    auto name = getPropertyName (colourId);
    const auto argb = (int) colour.getARGB();

    for (auto& c : colours)
    {
        if (c.first == name)
        {
            c.second = argb;
            return *this;
        }
    }

    colours.emplace_back (std::move (name), argb);
    return *this;
}

void ExplicitColours::applyTo (juce::Component& target) const
{
    // Component::copyAllExplicitColoursTo() writes the properties of the gathering component
    // from its last to its first and tells the target of a change once: gathered in reverse,
    // they arrive in the order they were set.
    juce::Component gathered;
    auto& properties = gathered.getProperties();

    for (auto c = colours.rbegin(); c != colours.rend(); ++c)
        properties.set (c->first, c->second);

    gathered.copyAllExplicitColoursTo (target);
}

juce::Identifier ExplicitColours::getPropertyName (int colourId)
{
    static juce::SpinLock lock;
    static std::unordered_map<int, juce::Identifier> names;

    {
        const juce::SpinLock::ScopedLockType sl (lock);

        if (auto found = names.find (colourId); found != names.end())
            return found->second;
    }

    juce::NamedValueSet probe;

    {
        juce::Component c;
        c.setColour (colourId, juce::Colours::black);
        probe = c.getProperties();
    }

    jassert (probe.size() == 1);
    const auto name = probe.getName (0);

    const juce::SpinLock::ScopedLockType sl (lock);
    names.emplace (colourId, name);
    return name;
}

} // namespace kobu
