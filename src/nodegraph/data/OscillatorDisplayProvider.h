#pragma once

#include "nodegraph/data/DisplayBufferBase.h"

namespace kobu
{

/** The display side of the oscillator node: one cycle of its current waveform, computed from
    the node's mode and phase whenever a display reads the node's ring buffer.

    The node derives from it, keeps mode and phase up to date, and connects to its display
    buffer like any display node; the ring then carries an OscillatorDisplayObject, which fixes
    it at one channel of displayLength samples and fills every read with the wave.
*/
class OscillatorDisplayProvider : public vantra::data::display_buffer_base<true>
{
public:
    enum class Mode : int { Sine = 0, Saw, Triangle, Square, Noise, numModes };

    /** The property-object kind of an oscillator display. */
    static constexpr int propertyType = 9000;
    static constexpr int displayLength = 256;
    static constexpr int sineTableSize = 2048;

    /** A phase counted in table units (sineTableSize a cycle). */
    struct OscillatorPhase
    {
        /** One step of a band-limited triangle from -1 to 1; the phase moves by speed * step. */
        float advance() noexcept;

        double position = 0.0;
        double step = 0.0;
        double speed = 1.0;
        double offset = 0.0;
    };

    /** The ring's property object: the buffer shape, and the wave on every read. */
    class OscillatorDisplayObject : public SimpleRingBuffer::PropertyObject
    {
    public:
        OscillatorDisplayObject (SimpleRingBuffer* buffer, OscillatorDisplayProvider* p);

        int getClassIndex() const override                      { return propertyType; }

        /** "BufferLength" is forced to displayLength and "NumChannels" to 1. */
        bool validateInt (const juce::Identifier& id, int& value) const override;

        void fillReadBuffer (juce::AudioSampleBuffer& b) override;

    private:
        juce::WeakReference<OscillatorDisplayProvider> provider;
    };

    OscillatorDisplayProvider();
    ~OscillatorDisplayProvider() override;

    /** "Sine", "Saw", "Triangle", "Square", "Noise". */
    static juce::StringArray getModeNames();

    /** Asks for the oscillator kind and installs its property object. */
    void requestPropertyType (SimpleRingBuffer& buffer) override;

    /** One cycle of the current wave from the current phase into channel 0 (the provider's
        own phase is not moved; noise draws from its generator).
    */
    void fillDisplay (juce::AudioSampleBuffer& b);

    Mode mode = Mode::Sine;
    OscillatorPhase phase;

private:
    juce::Random random;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OscillatorDisplayProvider)
    JUCE_DECLARE_NON_COPYABLE (OscillatorDisplayProvider)
};

} // namespace kobu
