#pragma once

// A module tree for the tests of global modulation: a global modulator container with an LFO,
// an AHDSR and a velocity modulator, sine generators that read it through the four global
// modulator kinds or compute the same modulators themselves, and the load path and block
// render of the synth chain.

#include "../modulators/ModulatorTestHelpers.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/generators/MacroModulationSource.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/GlobalModulators.h"

namespace kobu::test
{

class GlobalModulationTest : public ModulatorUnitTest
{
protected:
    static constexpr int numSamples = 512;

    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    template <typename T>
    T* addTo (ModulatorChain* chain, T* m)
    {
        chain->getHandler()->add (m, nullptr);
        return m;
    }

    /** A container "Globals" with a 10 Hz LFO "LFO", an AHDSR "Env" (attack 30 ms, release 20
        ms) and a velocity modulator "Vel".
    */
    GlobalModulatorContainer* addContainer()
    {
        auto* c = new GlobalModulatorContainer (&mc, "Globals", 8);
        root->getHandler()->add (c, nullptr);
        auto* chain = c->getModulatorChain();

        auto* lfo = addTo (chain, new LfoModulator (&mc, "LFO", Modulation::Raw));
        set (*lfo, LfoModulator::Frequency, 10.0f);
        set (*lfo, LfoModulator::FadeIn, 0.0f);
        set (*lfo, LfoModulator::SmoothingTime, 0.0f);

        auto* env = addTo (chain, new AhdsrEnvelope (&mc, "Env", 8, Modulation::Raw));
        set (*env, AhdsrEnvelope::Attack, 30.0f);
        set (*env, AhdsrEnvelope::Release, 20.0f);

        addTo (chain, new VelocityModulator (&mc, "Vel", 8, Modulation::Raw));
        return c;
    }

    /** A sine generator whose gain chain reads the container through the three kinds that
        sound, with a static time-variant reader at intensity 0 beside them.
    */
    SineSynth* addReader (const juce::String& id, const juce::String& containerId = "Globals")
    {
        auto* sine = new SineSynth (&mc, id, 8);
        root->getHandler()->add (sine, nullptr);
        sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        auto* gain = sine->getGainChain();

        auto* tv = addTo (gain, new GlobalTimeVariantModulator (&mc, "GlobalLFO", Modulation::Gain));
        auto* env = addTo (gain, new GlobalEnvelopeModulator (&mc, "GlobalEnv", 8, Modulation::Gain));
        auto* vel = addTo (gain, new GlobalVoiceStartModulator (&mc, "GlobalVel", 8, Modulation::Gain));
        auto* st = addTo (gain, new GlobalStaticTimeVariantModulator (&mc, "GlobalStatic", 8, Modulation::Gain));
        st->setIntensity (0.0f);

        // Stored as texts: whether they resolve now or after the load is what the tests ask.
        storeConnection (*tv, containerId + ":LFO");
        storeConnection (*env, containerId + ":Env");
        storeConnection (*vel, containerId + ":Vel");
        storeConnection (*st, containerId + ":LFO");
        return sine;
    }

    /** The same modulators computed in the generator itself. */
    SineSynth* addLocalSine (const juce::String& id)
    {
        auto* sine = new SineSynth (&mc, id, 8);
        root->getHandler()->add (sine, nullptr);
        sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        auto* gain = sine->getGainChain();

        auto* lfo = addTo (gain, new LfoModulator (&mc, "LFO", Modulation::Gain));
        set (*lfo, LfoModulator::Frequency, 10.0f);
        set (*lfo, LfoModulator::FadeIn, 0.0f);
        set (*lfo, LfoModulator::SmoothingTime, 0.0f);

        auto* env = addTo (gain, new AhdsrEnvelope (&mc, "Env", 8, Modulation::Gain));
        set (*env, AhdsrEnvelope::Attack, 30.0f);
        set (*env, AhdsrEnvelope::Release, 20.0f);

        addTo (gain, new VelocityModulator (&mc, "Vel", 8, Modulation::Gain));
        return sine;
    }

    template <typename T>
    static void storeConnection (T& m, const juce::String& text)
    {
        auto v = m.storeAsValueTree();
        v.setProperty ("Connection", text, nullptr);
        m.restoreFromValueTree (v);
    }

    /** Stores the tree, empties the root and loads the stored tree through the load path. */
    void storeAndLoad()
    {
        const auto stored = juce::ValueTree::fromXml (root->storeAsValueTree().toXmlString());
        mc.prepareToPlay (48000.0, numSamples);
        mc.loadPresetInternal (stored);
        dispatchPendingMessages();
    }

    template <typename T = Processor>
    T* find (const juce::String& id)
    {
        return dynamic_cast<T*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), id));
    }

    /** Renders a block of the whole tree, as the audio callback does. */
    juce::AudioBuffer<float> renderBlock (std::vector<KobuEvent> events = {})
    {
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        KobuEventBuffer buffer;

        for (auto& e : events)
            buffer.addEvent (e);

        root->renderWithModulators (out, buffer);
        mc.advanceUptime ((double) numSamples / 48000.0);
        return out;
    }

    std::unique_ptr<ModulatorSynthChain> root;
};

} // namespace kobu::test
