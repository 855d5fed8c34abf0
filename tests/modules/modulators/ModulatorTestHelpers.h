#pragma once

// Built-in modulators made and stepped on their own: the control-rate values of an envelope's
// voice or of a time-variant modulator, a module built by type through the factories, and
// the note events that start them.

#include "../../core/modulation/ModulationTestHelpers.h"
#include "../../core/synth/SynthTestHelpers.h"

#include "modules/modulators/Envelopes.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

#include <cmath>
#include <memory>
#include <vector>

namespace kobu::test
{

/** A fixture for one modulator at a time, prepared at the rate each test chooses. */
class ModulatorUnitTest : public SynthTest
{
protected:
    /** The number of samples of the buffer, over all its channels, that are NaN or infinite. */
    static int countNotFinite (const juce::AudioBuffer<float>& b)
    {
        int n = 0;

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                n += std::isfinite (b.getSample (c, i)) ? 0 : 1;

        return n;
    }

    /** The next control-rate values of an envelope's voice (-1: the monophonic state); at
        least one.
    */
    static std::vector<float> steps (EnvelopeModulator& e, int voiceIndex, int numSteps)
    {
        std::vector<float> values ((size_t) juce::jmax (1, numSteps));
        e.setCurrentVoice (voiceIndex);
        e.setComputedValuesBuffer (values.data(), numSteps);
        e.calculateBlock (0, numSteps);
        e.setCurrentVoice (-1);
        return values;
    }

    /** The next control-rate values of a time-variant modulator, in spans of at most 64; at
        least one.
    */
    static std::vector<float> steps (TimeVariantModulator& t, int numSteps)
    {
        std::vector<float> values ((size_t) juce::jmax (1, numSteps));

        for (int done = 0; done < numSteps; done += 64)
        {
            const int n = juce::jmin (64, numSteps - done);
            t.setComputedValuesBuffer (values.data() + done, n);
            t.calculateBlock (0, n);
        }

        return values;
    }

    /** The 1-based step at which the values first reach the target (0: never). */
    static int stepReaching (const std::vector<float>& values, float target, bool downwards)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (downwards ? values[i] <= target : values[i] >= target)
                return (int) i + 1;

        return 0;
    }

    /** A module of a type through a chain factory of the mode, with 8 voices. */
    template <typename T>
    std::unique_ptr<T> build (const char* type, Modulation::Mode mode = Modulation::Gain)
    {
        ModulatorChainFactoryType factory (8, mode, &factoryOwner);
        std::unique_ptr<Processor> p (factory.createProcessor (factory.getProcessorTypeIndex (type), type));
        auto* typed = dynamic_cast<T*> (p.get());

        if (typed == nullptr)
            return {};

        p.release();
        return std::unique_ptr<T> (typed);
    }

    static KobuEvent note (int number, int velocity = 100, int channel = 1, uint16_t eventId = 0)
    {
        KobuEvent e (KobuEvent::Type::NoteOn, (uint8_t) channel, (uint8_t) number, (uint8_t) velocity);
        e.setEventId (eventId);
        return e;
    }

    static KobuEvent release (int number, int channel = 1, uint16_t eventId = 0)
    {
        KobuEvent e (KobuEvent::Type::NoteOff, (uint8_t) channel, (uint8_t) number, 0);
        e.setEventId (eventId);
        return e;
    }

    static KobuEvent controller (int number, int value, int channel = 1)
    {
        return KobuEvent (KobuEvent::Type::Controller, (uint8_t) channel, (uint8_t) number, (uint8_t) value);
    }

    static KobuEvent pitchBend (int position, int channel = 1)
    {
        KobuEvent e (KobuEvent::Type::PitchBend, (uint8_t) channel, 0, 0);
        e.setPitchBendValue (position);
        return e;
    }

    static KobuEvent aftertouch (int value, int channel = 1)
    {
        return KobuEvent (KobuEvent::Type::Aftertouch, (uint8_t) channel, (uint8_t) value, (uint8_t) value);
    }

    static void set (Processor& p, int index, float value)
    {
        p.setAttribute (index, value, dispatch::dontDispatch);
    }

    TestChainOwner factoryOwner { &mc, "Owner", 8 };
};

} // namespace kobu::test
