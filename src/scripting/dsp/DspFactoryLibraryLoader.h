#pragma once

#include "scripting/dsp/DspFactoryRegistry.h"

namespace kobu
{

class KobuJavascriptEngine;

/** The "Libraries" object of a script: "load"(name, argumentText) hands out the factory of
    that name (see DspFactoryRegistry::load()), "list"() describes the factories there are.
    The last script processor that loads a factory becomes the factory's processor.

    Only a loader made for a processor has the two methods, and it notes the processor's main
    controller in the registry; one made without a processor just keeps the registry alive.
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

    /** The main controller of the loader's processor (null without a processor). */
    MainController* getMainController() const noexcept      { return mainController; }

private:
    DspFactoryRegistry::Ptr registry;
    juce::WeakReference<ProcessorWithScriptingContent> processor;
    MainController* mainController = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LibraryLoader)
};

} // namespace kobu
