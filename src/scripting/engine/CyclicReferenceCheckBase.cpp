/*
 * Detects reference cycles among script values by a depth-first walk that keeps a growing list of
 * which container reaches which value. The walk of a value skips children that hold no containers,
 * passes each remaining one to addReference and then descends into it. Objects that take part in
 * the check add their own values through collectCyclicReferences, sharing the same state. A false
 * result from any step ends the whole walk, so callers pass it straight up.
 */
#include "scripting/engine/CyclicReferenceCheckBase.h"

namespace kobu
{

using CheckBase = KobuJavascriptEngine::CyclicReferenceCheckBase;

namespace
{
    bool isSameValue (const juce::var& a, const juce::var& b)
    {
        // Arrays match by identity: comparing contents would take two equal but separate arrays
        // for one, and might never end on an array that contains itself.
        if (a.isArray() && b.isArray())
            return a.getArray() == b.getArray();

        return a == b;
    }

    bool isContainer (const juce::var& v)
    {
        return v.isObject() || v.isArray();
    }
}

CheckBase::Reference::Reference (const juce::var& p, const juce::var& c, const juce::Identifier& pp, const juce::Identifier& cp)
    : parent (p), child (c), parentPath (pp), childPath (cp),
      description ("Reference: " + pp.toString() + " -> " + cp.toString())
{
}

bool CheckBase::Reference::operator== (const Reference& other) const
{
    return isSameValue (parent, other.parent) && isSameValue (child, other.child);
}

bool CheckBase::containsReferences (const juce::var& value)
{
    if (! isContainer (value))
        return false;

    // A participant counts even if it turns out to hold nothing, since its values only show once
    // it is asked to collect them.
    if (dynamic_cast<CyclicReferenceCheckBase*> (value.getObject()) != nullptr)
        return true;

    if (auto* o = value.getDynamicObject())
    {
        for (const auto& p : o->getProperties())
            if (isContainer (p.value))
                return true;

        return false;
    }

    if (auto* a = value.getArray())
        for (const auto& element : *a)
            if (isContainer (element))
                return true;

    return false;
}

bool CheckBase::checkValueForCycles (CycleCheckState& data, const juce::var& value, const juce::Identifier& path)
{
    ++data.numChecked;

    // From a depth of 0, 200 nested calls pass and the next one is refused. Failing returns leave
    // the depth raised, so a state that has returned false can't be walked with again.
    if (data.depth++ >= maxCheckDepth)
    {
        data.depthExceeded = true;
        return false;
    }

    if (auto* participant = dynamic_cast<CyclicReferenceCheckBase*> (value.getObject()))
        if (! participant->collectCyclicReferences (data, path))
            return false;

    if (auto* o = value.getDynamicObject())
    {
        if (! checkNamedValuesForCycles (data, value, path, o->getProperties()))
            return false;
    }
    else if (auto* a = value.getArray())
    {
        // The copy keeps the element references below valid if the array changes during the walk.
        const auto elements = *a;

        for (int i = 0; i < elements.size(); ++i)
        {
            const auto& element = elements.getReference (i);

            if (! containsReferences (element))
                continue;

            const juce::Identifier childPath (path.toString() + "[" + juce::String (i) + "]");

            if (! addReference (value, path, element, childPath, data) || ! checkValueForCycles (data, element, childPath))
                return false;
        }
    }

    --data.depth;
    return true;
}

bool CheckBase::checkNamedValuesForCycles (CycleCheckState& data, const juce::var& container, const juce::Identifier& path,
                                           const juce::NamedValueSet& values)
{
    // A copy: a property that a script sets meanwhile must not move the walk's ground.
    const auto copy = values;

    for (const auto& v : copy)
    {
        if (! containsReferences (v.value))
            continue;

        const juce::Identifier childPath (path.toString() + "." + v.name.toString());

        if (! addReference (container, path, v.value, childPath, data) || ! checkValueForCycles (data, v.value, childPath))
            return false;
    }

    return true;
}

bool CheckBase::addReference (const juce::var& parent, const juce::Identifier& parentPath,
                              const juce::var& child, const juce::Identifier& childPath, CycleCheckState& data)
{
    const auto numBefore = data.references.size();

    // With a.self = a, the first step records a -> a.self. Walking a.self then adds a.self ->
    // a.self.self, which joins to a -> a.self.self with the same object at both ends: a cycle.
    for (int i = 0; i < numBefore; ++i)
    {
        // Copied because adding to the list below may move its storage.
        const auto existing = data.references.getReference (i);

        if (! isSameValue (existing.child, parent))
            continue;

        Reference derived (existing.parent, child, existing.parentPath, childPath);

        if (isSameValue (derived.parent, derived.child))
        {
            data.references.clear();
            data.resultText = derived.description;
            return false;
        }

        data.references.addIfNotAlreadyThere (derived);
    }

    data.references.addIfNotAlreadyThere (Reference (parent, child, parentPath, childPath));
    return true;
}

} // namespace kobu
