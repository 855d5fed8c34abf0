#pragma once

#include "nodegraph/core/OscillatorState.h"
#include "nodegraph/data/DisplayBufferBase.h"
#include "nodegraph/dsp/SharedSineTable.h"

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
    static constexpr int sineTableSize = SharedSineTable::size;

    /** The ring's property object: the buffer shape, and the wave on every read. */
    class OscillatorDisplayObject : public SimpleRingBuffer::PropertyObject
    {
    public:
        OscillatorDisplayObject (SimpleRingBuffer* buffer, OscillatorDisplayProvider* p);

        int getClassIndex() const override                      { return propertyType; }

        /** "BufferLength" is forced to displayLength and "NumChannels" to 1; returns true when
            that changed the value, and for any other name.
        */
        bool validateInt (const juce::Identifier& id, int& value) const override;

        void transformReadBuffer (juce::AudioSampleBuffer& b) override;

    private:
        juce::WeakReference<OscillatorDisplayProvider> provider;
    };

    /** The component that draws the wave; it lives with the interface code (ui/). */
    class osc_display;

    OscillatorDisplayProvider();
    ~OscillatorDisplayProvider() override;

    /** "Sine", "Saw", "Triangle", "Square", "Noise". */
    static juce::StringArray getModeNames();

    /** Asks for the oscillator kind and installs its property object. */
    void requestPropertyType (SimpleRingBuffer& buffer) override;

    /** One cycle of the current wave from the current phase into channel 0, computed by the
        node's own waveform code (the provider's phase is not moved; noise draws from its
        generator).
    */
    void fillDisplay (juce::AudioSampleBuffer& b);

    /** Tells the displays of the connected ring to read the wave again (a display-index update,
        which takes no lock and never allocates). While refreshes are deferred, only marks one
        as pending.
    */
    void refreshDisplay() noexcept;

    /** Defers refreshes (while the node prepares); ending the deferral sends a pending one. */
    void setRefreshDeferred (bool shouldDefer) noexcept;

    /** The process-wide sine table this provider holds a reference to. */
    const float* getSineTable() const noexcept          { return sineTable.get(); }

    Mode mode = Mode::Sine;

    /** The node's phase in table units: phase, phaseOffset and ratio are what the display reads
        (the display steps through one cycle in displayLength steps of its own).
    */
    vantra::core::OscillatorState phase;

private:
    bool refreshDeferred = false;
    bool refreshPending = false;

    juce::Random random;
    SharedSineTable::Reference sineTable;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OscillatorDisplayProvider)
    JUCE_DECLARE_NON_COPYABLE (OscillatorDisplayProvider)
};

} // namespace kobu
