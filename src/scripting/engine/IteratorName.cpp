/*
 * Reads and writes the current element of a running for...in loop. Both directions find the loop's
 * run through the scope, then use its index on the object being looped over, testing for array,
 * buffer, dynamic object and record array in that order. No element is cached, so a change made in
 * the loop body shows at the next read. Without a run, reading gives void and writing does
 * nothing.
 */
#include "scripting/engine/IteratorName.h"

#include "scripting/engine/Scope.h"
#include "scripting/objects/fixobj/Array.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::LoopStatement::IteratorName::evaluate (const Scope& s) const
{
    auto* run = s.findLoopRun (loop);

    if (run == nullptr)
        return {};

    const auto& v = run->currentObject;

    if (auto* array = v.getArray())
    {
        // The body may have shortened the array since the index was set, so the range is checked
        // at every read.
        if (! juce::isPositiveAndBelow (run->index, array->size()))
            location.raiseError ("Loop iterator index invalid. Do not change the array in a for...in loop");

        return array->getReference (run->index);
    }

    if (auto* buffer = juce::VariantBuffer::fromVar (v))
    {
        try
        {
            return buffer->getSample (run->index);
        }
        catch (const juce::String& message)
        {
            // The buffer reports errors as a thrown string; raising it again here adds this node's
            // script location.
            location.raiseError (message);
        }
    }

    if (auto* o = v.getDynamicObject())
    {
        const auto& properties = o->getProperties();
        // An object yields the property's name, not its value: for { a: 1, b: 2 } index 1 gives
        // "b". Past the last property it gives an empty string.
        return juce::isPositiveAndBelow (run->index, properties.size()) ? juce::var (properties.getName (run->index).toString())
                                                                        : juce::var (juce::String());
    }

    // The element record itself (void outside the elements).
    if (auto* records = dynamic_cast<fixobj::Array*> (v.getObject()))
        return records->getAssignedValue (run->index);

    location.raiseError ("Illegal iterator target");
}

void RootObject::LoopStatement::IteratorName::assign (const Scope& s, const juce::var& newValue) const
{
    auto* run = s.findLoopRun (loop);

    if (run == nullptr)
        return;

    const auto& v = run->currentObject;

    if (auto* array = v.getArray())
    {
        if (run->index < 0)
            return;

        // The check comes before the array is touched, so an error raised by it leaves the
        // elements as they were.
        s.root->checkStore (location, v, newValue);

        // An index at or beyond the end appends: with 3 elements and index 3 the array grows to 4.
        if (run->index < array->size())
            array->getReference (run->index) = newValue;
        else
            array->add (newValue);
    }
    else if (auto* buffer = juce::VariantBuffer::fromVar (v))
    {
        try
        {
            buffer->setSample (run->index, (float) (double) newValue);
        }
        catch (const juce::String& message)
        {
            location.raiseError (message);
        }
    }
    else if (auto* o = v.getDynamicObject())
    {
        auto& properties = o->getProperties();

        if (juce::isPositiveAndBelow (run->index, properties.size()))
        {
            s.root->checkStore (location, v, newValue);
            // Writing changes the value under the current name, although reading gives the name
            // itself. The name stays, so the positions of the properties do not shift during the
            // loop.
            properties.set (properties.getName (run->index), newValue);
        }
    }
    else if (auto* records = dynamic_cast<fixobj::Array*> (v.getObject()))
    {
        // The element copies the record that the value holds; anything else changes nothing.
        records->assign (run->index, newValue);
    }
}

} // namespace kobu
