#include "scripting/dsp/StaticDspFactory.h"

namespace kobu
{

juce::var StaticDspFactory::createModule (const juce::String& moduleName)
{
    return createInstance (moduleName);
}

DspBaseObject* StaticDspFactory::createDspObject (const juce::String& moduleName)
{
    if (moduleName.isEmpty())
        return nullptr;

    const auto index = moduleNames.indexOf (juce::Identifier (moduleName));
    return index >= 0 ? creators[(size_t) index]() : nullptr;
}

void StaticDspFactory::destroyDspObject (DspBaseObject* object)
{
    delete object;
}

juce::var StaticDspFactory::getModuleList()
{
    juce::Array<juce::var> names;

    for (const auto& n : moduleNames)
        names.add (n.toString());

    return names;
}

void StaticDspFactory::registerModule (const juce::Identifier& name, Creator creator)
{
    moduleNames.add (name);
    creators.push_back (std::move (creator));
}

} // namespace kobu
