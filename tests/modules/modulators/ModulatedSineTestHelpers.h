#pragma once

// A sine generator modulated by every kind of built-in modulator, for the tests of the audio
// path (allocation, sanitisers) and of attribute changes while it renders.

#include "ModulatorTestHelpers.h"

#include "modules/generators/SineSynth.h"

namespace kobu::test
{

/** A sine generator of 8 voices with one of every built-in modulator in its gain chain (at
    half intensity, two LFOs among them) and an LFO and an MPE modulator on its pitch, and the
    events of a busy phrase.
*/
class ModulatedSineTest : public ModulatorUnitTest
{
protected:
    /** A sine generator of 8 voices with every built-in modulator in its gain chain and an
        LFO and an MPE modulator on its pitch.
    */
    std::unique_ptr<SineSynth> makeModulatedSine()
    {
        std::unique_ptr<SineSynth> result;
        makeModulatedSine (result);
        return result;
    }

    void makeModulatedSine (std::unique_ptr<SineSynth>& result)
    {
        auto sine = std::make_unique<SineSynth> (&mc, "Sine", 8);
        auto* gain = sine->getGainChain()->getFactoryType();
        auto* pitch = sine->getPitchChain()->getFactoryType();

        auto add = [] (ModulatorChain* chain, FactoryType* f, const char* type) -> Processor*
        {
            auto* p = f->createProcessor (f->getProcessorTypeIndex (type), type);

            if (p != nullptr)
                chain->getHandler()->add (p, nullptr);

            return p;
        };

        // At half intensity, so that the modulators that start at 0 leave something to hear.
        for (const auto* type : { "AHDSR", "SimpleEnvelope", "TableEnvelope", "FlexAHDSR", "EventDataEnvelope", "MPEModulator",
                                  "Velocity", "Constant", "KeyNumber", "Random", "ArrayModulator", "EventDataModulator",
                                  "MidiController", "PitchWheel", "MacroModulator" })
        {
            auto* m = dynamic_cast<Modulator*> (add (sine->getGainChain(), gain, type));
            ASSERT_NE (m, nullptr) << type;
            m->getModulation().setIntensity (0.5f);
        }

        auto* steps = add (sine->getGainChain(), gain, "LFO");
        steps->setAttribute (LfoModulator::WaveFormType, (float) LfoModulator::Steps, dispatch::dontDispatch);

        auto* random = add (sine->getGainChain(), gain, "LFO");
        random->setAttribute (LfoModulator::WaveFormType, (float) LfoModulator::Random, dispatch::dontDispatch);
        random->setAttribute (LfoModulator::TempoSync, 1.0f, dispatch::dontDispatch);

        add (sine->getPitchChain(), pitch, "LFO");
        add (sine->getPitchChain(), pitch, "MPEModulator");

        sine->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
        result = std::move (sine);
    }

    /** The events of a block: notes start and end, controllers, pitch bends and pressure. */
    static void fillEvents (KobuEventBuffer& events, int block, int blockSize)
    {
        events.clear();
        uint16_t id = (uint16_t) (1 + (block % 64) * 3);

        auto at = [blockSize] (KobuEvent e, int offset)
        {
            e.setTimestamp (juce::jmin (blockSize - 1, offset));
            return e;
        };

        if (block % 3 == 0)
            events.addEvent (at (note (48 + block % 24, 20 + block % 100, 1 + block % 4, id), 0));

        if (block % 3 == 2)
            events.addEvent (at (release (48 + (block - 2) % 24, 1 + (block - 2) % 4, (uint16_t) (1 + ((block - 2) % 64) * 3)), blockSize / 2));

        events.addEvent (at (controller (1, (block * 13) % 128), blockSize / 3));
        events.addEvent (at (controller (74, (block * 7) % 128, 1 + block % 4), blockSize / 4));
        events.addEvent (at (pitchBend ((block * 997) % 16384, 1 + block % 4), blockSize / 5));
        events.addEvent (at (aftertouch ((block * 5) % 128, 1 + block % 4), blockSize / 6));
    }
};

} // namespace kobu::test
