// The fuzz target of the state texts that a dynamic container's handle restores its widget from
// (texts a script or a user preset stored).
//
// runDynamicContainerStateInput() reads the bytes as a text and checks it as fromBase64() does.
// A refused text must leave both trees empty; an accepted one is restored onto a widget node
// and a values tree, which must then hold exactly what the state held, and what it writes must
// read back the same. A non-zero result is a broken rule (the libFuzzer binary stops on it);
// AddressSanitizer stops a read or write outside the data. The test run calls it over a corpus
// (DynamicContainerStateFuzzTest.cpp); compiled with KOBU_DYNAMIC_CONTAINER_STATE_FUZZER, this
// file also provides the entry point of a libFuzzer binary.

#include "scripting/components/ScriptDynamicContainer.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace
{
    /** Whether two trees write the same bytes (NaN values included, which compare unequal). */
    bool dynamicStateTreesMatch (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        juce::MemoryOutputStream first, second;
        a.writeToStream (first);
        b.writeToStream (second);
        return first.getMemoryBlock() == second.getMemoryBlock();
    }

    /** Whether the trees hold the same properties, in any order. */
    bool dynamicStatePropertiesMatch (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getNumProperties() != b.getNumProperties())
            return false;

        for (int i = 0; i < b.getNumProperties(); ++i)
        {
            const auto name = b.getPropertyName (i);

            if (! a.hasProperty (name))
                return false;

            juce::MemoryOutputStream first, second;
            a[name].writeToStream (first);
            b[name].writeToStream (second);

            if (first.getMemoryBlock() != second.getMemoryBlock())
                return false;
        }

        return true;
    }
} // namespace

int runDynamicContainerStateInput (const std::uint8_t* data, std::size_t size)
{
    using ChildReference = ScriptingApi::Content::ScriptDynamicContainer::ChildReference;

    const auto text = juce::String::createStringFromData (data, (int) size);

    juce::ValueTree component, values;
    const auto result = ChildReference::readStateText (text, component, values);

    if (result.failed())
        return component.isValid() || values.isValid() ? 1 : 0;

    if (! component.isValid())
        return 2;

    juce::ValueTree node ("Component");
    node.setProperty ("id", "Before", nullptr);
    node.appendChild (juce::ValueTree ("Component"), nullptr);

    juce::ValueTree valuesTree ("Values");
    valuesTree.setProperty ("Before", 1, nullptr);

    ChildReference::restoreState (node, valuesTree, component, values, nullptr);

    if (! dynamicStateTreesMatch (node, component))
        return 3;

    if (values.isValid() && ! dynamicStatePropertiesMatch (valuesTree, values))
        return 4;

    if (! values.isValid() && (int) valuesTree["Before"] != 1)
        return 5;

    // What restores, writes again and reads back the same.
    juce::ValueTree state ("State");
    state.appendChild (node.createCopy(), nullptr);

    juce::ValueTree component2, values2;

    if (ChildReference::readStateText (ChildReference::writeStateText (state), component2, values2).failed()
        || ! dynamicStateTreesMatch (component2, node))
        return 6;

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_DYNAMIC_CONTAINER_STATE_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runDynamicContainerStateInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
