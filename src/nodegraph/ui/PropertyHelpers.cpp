#include "nodegraph/ui/PropertyHelpers.h"

namespace vantra
{

juce::var PropertyHelpers::getDefaultValue (const juce::Identifier& id)
{
    struct Entry
    {
        const char* id;
        juce::var value;
    };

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

juce::String PropertyHelpers::getShortId (const juce::String& id)
{
    return id.containsChar ('.') ? id.fromLastOccurrenceOf (".", false, false) : id;
}

} // namespace vantra
