/*
 * Gives scripts access to the shared factory registry. The constructor takes a reference to the
 * registry and, for a real processor, publishes two script functions that forward to the C++
 * methods. Loading also ties the factory to the loader's processor.
 */
#include "scripting/dsp/DspFactoryLibraryLoader.h"

#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

DspFactory::LibraryLoader::LibraryLoader (ProcessorWithScriptingContent* p)
    : registry (DspFactoryRegistry::acquire()), processor (p)
{
    if (p == nullptr)
        return;

    mainController = ProcessorWithScriptingContent::getMainControllerOf (p);
    registry->setMainController (mainController);

    setMethod ("load", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        // The lambda captures nothing, so the loader comes from the object the function was called
        // on; a call on another kind of object gives undefined.
        if (auto* loader = dynamic_cast<LibraryLoader*> (args.thisObject.getObject()))
        {
            // Missing arguments become empty strings, and the lookup still runs.
            const auto name = args.numArguments > 0 ? args.arguments[0].toString() : juce::String();
            const auto text = args.numArguments > 1 ? args.arguments[1].toString() : juce::String();
            return juce::var (loader->load (name, text).get());
        }

        return juce::var::undefined();
    });

    setMethod ("list", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* loader = dynamic_cast<LibraryLoader*> (args.thisObject.getObject()))
            return loader->list();

        return juce::var::undefined();
    });
}

DspFactory::LibraryLoader::~LibraryLoader() = default;

void DspFactory::LibraryLoader::registerIn (KobuJavascriptEngine& engine, ProcessorWithScriptingContent* p)
{
    engine.registerNativeObject ("Libraries", new LibraryLoader (p));
}

DspFactory::Ptr DspFactory::LibraryLoader::load (const juce::String& name, const juce::String& argumentText)
{
    auto f = registry->load (name, argumentText);
    // A DspInstance takes its owner processor from the factory in its constructor, so this must
    // happen before the script gets the factory.
    f->setProcessor (processor.get());
    return f;
}

juce::String DspFactory::LibraryLoader::list() const
{
    return registry->list();
}

} // namespace kobu
