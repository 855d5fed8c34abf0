#pragma once

#include "../ScriptTestHelpers.h"

#include "scripting/dsp/DspFactoryLibraryLoader.h"
#include "scripting/dsp/DspInstance.h"
#include "scripting/dsp/DynamicDspFactory.h"
#include "ScriptContentStandIn.h"

#include <limits>

namespace kobu::test
{

/** A script engine with the "Libraries" object, and helpers to hand it buffers. */
class DspScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        DspFactory::LibraryLoader::registerIn (engine, &processor);
    }

    ScriptContentStandIn processor;

    /** A buffer of the size, every sample the value, as a root variable of the script. */
    juce::VariantBuffer& addBuffer (const char* name, int numSamples, float value = 0.0f)
    {
        juce::VariantBuffer::Ptr b (new juce::VariantBuffer (numSamples));

        for (int i = 0; i < numSamples; ++i)
            (*b)[i] = value;

        root()->setProperty (name, juce::var (b.get()));
        return *b;
    }

    /** The message of the script error that the code raises. */
    juce::String errorMessageOf (const juce::String& code)
    {
        return errorOf (code).message;
    }

    /** The sample of a buffer that a root variable holds (NaN when it holds none). */
    float sampleOf (const char* name, int index)
    {
        if (auto* b = juce::VariantBuffer::fromVar (get (name)); b != nullptr && index < b->size())
            return b->getReadPointer()[index];

        ADD_FAILURE() << name << " holds no buffer of " << index + 1 << " samples";
        return std::numeric_limits<float>::quiet_NaN();
    }

    DspInstance* instance (const char* name)
    {
        return dynamic_cast<DspInstance*> (get (name).getObject());
    }
};

/** Switches the loading of module libraries on (or off) for a test and back afterwards. */
struct ScopedModuleLibraries
{
    explicit ScopedModuleLibraries (bool allowed = true)    { DspFactoryRegistry::setModuleLibrariesAllowed (allowed); }
    ~ScopedModuleLibraries()    { DspFactoryRegistry::setModuleLibrariesAllowed (DspFactoryRegistry::moduleLibrariesAllowedByDefault); }
};

} // namespace kobu::test
