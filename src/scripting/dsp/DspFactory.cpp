#include "scripting/dsp/DspFactory.h"

#include "frontend/controller/MainController.h"
#include "scripting/dsp/DspInstance.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

namespace
{
    /** The factory a script method was called on, or null for any other object. */
    DspFactory* factoryOf (const juce::var::NativeFunctionArgs& args)
    {
        return dynamic_cast<DspFactory*> (args.thisObject.getObject());
    }

    juce::String firstArgument (const juce::var::NativeFunctionArgs& args)
    {
        return args.numArguments > 0 ? args.arguments[0].toString() : juce::String();
    }
}

DspFactory::DspFactory()
{
    setMethod ("createModule", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* f = factoryOf (args))
            return f->createModule (firstArgument (args));

        return juce::var::undefined();
    });

    setMethod ("getModuleList", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* f = factoryOf (args))
            return f->getModuleList();

        return juce::var::undefined();
    });

    setMethod ("getErrorCode", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto* f = factoryOf (args))
            return f->getErrorCode();

        return juce::var::undefined();
    });
}

DspFactory::~DspFactory() = default;

ProcessorWithScriptingContent* DspFactory::getProcessor() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (processorLock);
    return processor.get();
}

void DspFactory::setProcessor (ProcessorWithScriptingContent* newProcessor)
{
    // Scripts on several threads load the same shared factory.
    const juce::SpinLock::ScopedLockType sl (processorLock);
    processor = newProcessor;
}

bool DspFactory::isValidLibraryName (const juce::String& name)
{
    // Code is loaded only from the library folder itself: a name never leads out of it.
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    for (auto c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;

    return true;
}

juce::var DspFactory::createInstance (const juce::String& moduleName)
{
    DspInstance::Ptr instance (new DspInstance (this, moduleName));

    if (auto* p = getProcessor())
        if (auto* mc = p->getMainControllerOfContent())
            instance->setDebugLogger (&mc->getDebugLogger(), {});

    instance->initialise();
    return juce::var (instance.get());
}

} // namespace kobu
