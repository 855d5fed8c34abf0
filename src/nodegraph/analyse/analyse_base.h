#pragma once

#include "nodegraph/dsp/NoteEvent.h"
#include "complexdata/FFT.h"
#include "complexdata/GonioMeter.h"
#include "complexdata/Oscilloscope.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/data/DisplayBufferBase.h"

#include <cmath>
#include <type_traits>

namespace vantra::analyse
{

/** An analyser node: the audio passes unchanged, and every block is copied into the ring
    buffer of the node's display slot, which carries the property object T (Helpers::FFT,
    Helpers::Oscilloscope or Helpers::GonioMeter) and so becomes a spectrum, a waveform or a
    stereo-field display.

    The spectrum receives the first channel of each block, the oscilloscope one or two (as
    prepared), the goniometer two (a one-channel block is shown on both). The oscilloscope
    locks its display to the pitch of each note-on: the ring's sync period becomes the note's
    cycle length in samples.

    Frames are not shown (a display needs blocks). Processing never allocates and never waits:
    the ring drops a block it cannot take at once.
*/
template <class T>
class analyse_base : public data::display_buffer_base<true>
{
public:
    static constexpr bool isOscilloscope = std::is_same_v<T, Helpers::Oscilloscope>;

    /** The channels of a block that reach the ring. */
    static constexpr int numChannelsToWrite = std::is_same_v<T, Helpers::FFT> ? 1 : 2;

    analyse_base() = default;
    ~analyse_base() override = default;

    static constexpr bool isPolyphonic()                { return false; }
    static constexpr bool isProcessingKobuEvent()       { return isOscilloscope; }

    static juce::String getDescription()
    {
        if constexpr (std::is_same_v<T, Helpers::FFT>)
            return "A FFT analyser";
        else if constexpr (isOscilloscope)
            return "an oscilloscope with optional MIDI input sync";
        else
            return "A goniometer (stereo correlation display).";
    }

    /** Asks for T's kind and installs it, through the ring buffers' registry, when the ring
        carries another kind; the registered object sets the ring up (an oscilloscope stores
        one channel of 8192 samples, which an empty or new ring takes; prepare then asks for
        the network's channels).
    */
    void requestPropertyType (kobu::SimpleRingBuffer& buffer) override
    {
        buffer.requestPropertyObject (T::propertyType);
        buffer.refreshPropertyObject();
    }

    void reset() noexcept
    {
        if (auto* rb = ringBuffer.get())
            rb->clear();
    }

    void process (ProcessData& d) noexcept
    {
        auto* rb = ringBuffer.get();

        if (rb == nullptr || ! rb->isActive() || d.numChannels <= 0 || d.numSamples <= 0)
            return;

        if constexpr (std::is_same_v<T, Helpers::GonioMeter>)
        {
            if (d.numChannels == 1)
            {
                const float* mono[2] = { d.channels[0], d.channels[0] };
                rb->write (mono, 2, d.numSamples);
                return;
            }
        }

        rb->write (d.channels, juce::jmin (numChannelsToWrite, d.numChannels), d.numSamples);
    }

    template <typename FrameType>
    void processFrame (FrameType&) noexcept {}

    /** Oscilloscope: a note-on sets the ring's sync period to the note's cycle in samples. */
    void handleKobuEvent (kobu::KobuEvent& e) noexcept
    {
        if constexpr (isOscilloscope)
        {
            auto* rb = ringBuffer.get();

            if (rb == nullptr || ! NoteEvent::isNoteOn (e))
                return;

            const auto frequency = NoteEvent::getNoteOnFrequency (e);
            const auto sampleRate = rb->getSamplerate();

            // Before prepare the rate is not known: the ring keeps running free.
            if (! (sampleRate > 0.0 && frequency > 0.0))
                return;

            rb->setSyncPeriod (sampleRate / frequency);
            rb->resetSyncPositions();
        }
        else
        {
            juce::ignoreUnused (e);
        }
    }
};

using fft = analyse_base<Helpers::FFT>;
using oscilloscope = analyse_base<Helpers::Oscilloscope>;
using goniometer = analyse_base<Helpers::GonioMeter>;

} // namespace vantra::analyse
