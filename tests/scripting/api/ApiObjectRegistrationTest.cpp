// Each kind of script processor builds its own set of always-present objects at every compile.

#include "../processors/ScriptAudioModuleTestHelpers.h"

#include "modules/generators/JavascriptSynthesiser.h"
#include "scripting/engine/KobuSpecialData.h"

namespace kobu::test
{

namespace
{
    // The names are joined in the order of apiIds, so the comparison in the test covers the order
    // as well as the set. "Math" is left out and therefore goes unchecked for every kind.
    juce::String getRegisteredApiNames (JavascriptProcessor& p)
    {
        juce::StringArray names;

        for (const auto& id : p.getScriptEngine()->getRootObject()->getSpecialData().apiIds)
            if (id.toString() != "Math")
                names.add (id.toString());

        return names.joinIntoString (" ");
    }
} // namespace

// Adds nothing to its base and only gives these tests their own suite name.
class ApiRegistration : public ScriptAudioModuleTest {};

TEST_F (ApiRegistration, EveryProcessorKindBuildsItsObjects)
{
    auto* voiceStart = addToGainChain (new JavascriptVoiceStartModulator (&mc, "VoiceStart", 8, Modulation::Gain));
    auto* timeVariant = addToGainChain (new JavascriptTimeVariantModulator (&mc, "TimeVariant", Modulation::Gain));
    auto* envelope = addToGainChain (new JavascriptEnvelopeModulator (&mc, "Envelope", 8, Modulation::Gain));
    auto* fx = addScriptFX();

    // The polyphonic effect goes into the effect chain of the sine generator, while the
    // synthesiser below is added directly under the root.
    auto* poly = new JavascriptPolyphonicEffect (&mc, "Poly", 8);
    sine->getEffectChain()->getHandler()->add (poly, nullptr);

    auto* synth = new JavascriptSynthesiser (&mc, "ScriptSynth", 8);
    root->getHandler()->add (synth, nullptr);

    struct Case { JavascriptProcessor* processor; const char* objects; };

    // Each text is compared as a whole: a new, missing or moved object fails its case. Modulators
    // differ too: the envelope has "Settings FileSystem Threads" before "Synth", the other two do
    // not.
    const Case cases[] = {
        { script,      "ModuleIds Message Engine Settings FileSystem Threads Date Server Console Colours Synth Sampler" },
        { voiceStart,  "Message Engine Console Modulator Synth" },
        { timeVariant, "Message Engine Console Modulator Synth" },
        { envelope,    "Message Engine Console Modulator Settings FileSystem Threads Synth" },
        { fx,          "Engine Console Settings FileSystem Threads" },
        { poly,        "Engine Console Settings FileSystem Threads" },
        { synth,       "Engine Console Settings FileSystem Threads" },
    };

    for (const auto& c : cases)
    {
        // The compile has to come first, because it builds the objects whose names are then read.
        ASSERT_TRUE (compile (*c.processor).r.wasOk()) << c.objects;
        EXPECT_EQ (getRegisteredApiNames (*c.processor), c.objects);
    }

    // A new compile builds new objects.
    const juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> firstEngine (
        envelope->getScriptEngine()->getRootObject()->getSpecialData().apiClasses[2]);
    // firstEngine holds a reference across this compile, so the old object stays in memory and its
    // address cannot be reused. Different pointers below therefore prove a new object.
    ASSERT_TRUE (compile (*envelope).r.wasOk());
    EXPECT_NE (envelope->getScriptEngine()->getRootObject()->getSpecialData().apiClasses[2].get(), firstEngine.get());
}

} // namespace kobu::test
