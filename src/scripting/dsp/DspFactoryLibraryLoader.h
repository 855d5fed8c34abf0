#pragma once

#include "scripting/dsp/DspFactoryRegistry.h"

namespace kobu
{

class KobuJavascriptEngine;

/** The "Libraries" object of a script: "load"(name, argumentText) hands out the factory of
    that name (see DspFactoryRegistry::load()), "list"() describes the factories there are.
    The last script processor that loads a factory becomes the factory's processor.
*/
class DspFactory::LibraryLoader : public juce::DynamicObject
{
public:
    explicit LibraryLoader (ProcessorWithScriptingContent* processor);
    ~LibraryLoader() override;

    /** Puts a new loader for the processor into the engine as "Libraries". */
    static void registerIn (KobuJavascriptEngine& engine, ProcessorWithScriptingContent* processor);

    DspFactory::Ptr load (const juce::String& name, const juce::String& argumentText);
    juce::String list() const;

private:
    DspFactoryRegistry::Ptr registry;
    juce::WeakReference<ProcessorWithScriptingContent> processor;

    JUCE_DECLARE_NON_COPYABLE (LibraryLoader)
};

} // namespace kobu
