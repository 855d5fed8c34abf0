/*
 * Looks up defaults for node properties, turns stored colours into 32 bits and writes property
 * values. Defaults come from one fixed table scanned by id, and a write goes to the "Value" of an
 * entry under "Properties", not to the node's own tree. The functions don't depend on each other
 * and need no order of calls.
 */
#include "nodegraph/ui/PropertyHelpers.h"

#include "nodegraph/NodeBase.h"

namespace vantra
{

juce::var PropertyHelpers::getDefaultValue (const juce::Identifier& id)
{
    struct Entry
    {
        const char* id;
        juce::var value;
    };

    // Built once, on the first call. The type of each value counts as well as the value, since
    // callers get the var as it stands here.
    static const Entry defaults[] = {
        { "Comment", juce::String() },
        { "NodeColour", 0 },
        { "Folded", false },
        { "Expression", juce::String() },
        { "Page", juce::String() },
        { "CurrentPageIndex", 0 },
        { "SubGroup", juce::String() },
        { "SkewFactor", 1.0 },
        { "StepSize", 0.0 },
        { "Inverted", false },
        { "EmbeddedData", -1 },
        { "Automated", false },
        { "HasTail", true },
        { "SuspendOnSilence", false },
        { "AllowCompilation", false },
        { "AllowPolyphonic", false },
        { "CompileChannelAmount", 2 },
        { "TextToValueConverter", juce::String ("Undefined") },
        { "ModulationBlockSize", 0 },
        { "ExternalModulation", juce::String ("Disabled") },
        { "ModColour", 0 },
    };

    for (const auto& e : defaults)
        if (id.toString() == e.id)
            return e.value;

    return {};
}

juce::uint32 PropertyHelpers::getColourFromVar (const juce::var& value)
{
    // Going through 64 bits keeps the low 32 of a negative int: -65536 becomes 0xffff0000.
    if (value.isInt() || value.isInt64())
        return (juce::uint32) (juce::int64) value;

    if (value.isString())
    {
        const auto text = value.toString().trim();

        if (text.startsWithIgnoreCase ("0x"))
            return (juce::uint32) text.substring (2).getHexValue64();

        return (juce::uint32) text.getLargeIntValue();
    }

    return 0;
}

juce::String PropertyHelpers::getShortId (const juce::String& id)
{
    return id.containsChar ('.') ? id.fromLastOccurrenceOf (".", false, false) : id;
}

void PropertyHelpers::setNodePropertyValue (NodeBase* node, const juce::Identifier& id, const juce::var& value)
{
    if (node == nullptr)
        return;

    auto* um = node->getUndoManager();
    auto properties = node->getValueTree().getOrCreateChildWithName ("Properties", um);
    auto entry = properties.getChildWithProperty ("ID", id.toString());

    // Entries aren't created here, so a mistyped id changes no value.
    if (entry.isValid())
        entry.setProperty ("Value", value, um);
}

} // namespace vantra
