// The plug-in formats create an instance through createPluginFilter(); Quillmere builds every
// instance from the data embedded in the binary.

#include "frontend/FrontendProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return kobu::createPluginFromEmbeddedData();
}
