#pragma once

#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/jdsp/InlineLinearDelayLine.h"
#include "nodegraph/jdsp/jwrapper.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <atomic>
#include <cmath>
#include <type_traits>

namespace vantra::jdsp
{

/** The interpolation type of a JUCE delay line class. */
template <typename DelayType>
struct InterpolationOf;

template <typename SampleType, typename InterpolationType>
struct InterpolationOf<juce::dsp::DelayLine<SampleType, InterpolationType>>
{
    using type = InterpolationType;
};

template <>
struct InterpolationOf<InlineLinearDelayLine>
{
    using type = InlineLinearDelayLine::Interpolation;
};

/** A delay of a fractional number of samples set in milliseconds, over JUCE's delay line with
    one of its interpolations (Linear, Thiran or Lagrange3rd) or over InlineLinearDelayLine
    (the same numbers as JUCE's linear one, inline), for one voice or for 256 (one delay line
    per voice).

    Parameters: "Limit", the longest delay the line holds, and "DelayTime", both in
    milliseconds (0 ... 1000 for one voice, 0 ... 30 for 256 voices). A value that is
    negative, infinite or not a number acts as 0; a "Limit" above the range acts as its upper
    end. A delay time beyond the limit is held at the limit. Values that arrive before the
    first prepare with a sample rate wait and are applied by it, the limit first.

    Memory: prepare gives every line it prepares room for the upper end of the "Limit" range
    at the prepared rate; afterwards nothing is allocated. A change of "Limit" only moves the
    line's bound inside that room: it clears the line (the delayed signal is lost) and holds
    the delay time last set to the new limit (so a higher limit brings a longer delay back,
    whichever of the two changes reached the line first). A change of "DelayTime" keeps the
    delayed signal.

    Threads: both parameters may change on any thread while the audio thread processes. A
    change made after the first prepare is posted to its line and put in force by whoever runs
    that line next (a block, a frame or a reset), so a line is only ever touched by the thread
    that processes it. Changes made while a voice renders reach that voice's line; outside a
    voice, or in a node without a voice index, every line.

    The line keeps per-channel state for the channel count it was prepared with: a block or
    frame with more channels is refused (left unchanged), as is a line that was never prepared.
*/
template <typename DelayType, int NumVoices>
class jdelay_base : public base::jwrapper<DelayType, NumVoices>,
                    public polyphonic_base
{
public:
    using Base = base::jwrapper<DelayType, NumVoices>;
    using Interpolation = typename InterpolationOf<DelayType>::type;

    /** The upper end of both parameter ranges, in milliseconds. */
    static constexpr double maxMilliseconds = NumVoices == 1 ? 1000.0 : 30.0;

    /** The longest delay of a line before any "Limit" arrives. */
    static constexpr int initialMaximumSamples = 1024;

    jdelay_base()
        : polyphonic_base (getNodeId())
    {
        for (auto& line : this->objects)
            line.setMaximumDelayInSamples (initialMaximumSamples);

        for (int v = 0; v < NumVoices; ++v)
        {
            pendingLimitSamples[(size_t) v].store (-1, std::memory_order_relaxed);
            pendingDelaySamples[(size_t) v].store (-1.0f, std::memory_order_relaxed);
        }
    }

    static juce::Identifier getNodeId()
    {
        if constexpr (std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Thiran>)
            return "jdelay_thiran";
        else if constexpr (std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>)
            return "jdelay_cubic";
        else
            return "jdelay";
    }

    static juce::String getDescription()
    {
        if constexpr (std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Thiran>)
            return "A delay line using the thiran interpolation. Good performance, flat amplitude response but not suitable for fast modulation";
        else if constexpr (std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>)
            return "A delay line using a 3rd order Lagrange interpolator. Flat amplitude response, modulatable but the highest CPU usage";
        else
            return "A linear interpolating delay line with low computational cost and a low-pass filtering effect.";
    }

    /** Samples of a time at a rate as a float: 0 unless it is a positive normal number. */
    static float toSamples (double ms, double sampleRate) noexcept
    {
        const auto s = (float) (ms * 0.001 * sampleRate);
        return std::isnormal (s) && s > 0.0f ? s : 0.0f;
    }

    /** Whole samples of a limit, rounded to the nearest (halves to even). */
    static int toLimitSamples (double ms, double sampleRate) noexcept
    {
        return (int) std::nearbyint (toSamples (juce::jmin (ms, maxMilliseconds), sampleRate));
    }

    //==============================================================================
    void prepare (PrepareSpecs specs) override
    {
        this->voiceIndex = specs.voiceIndex;
        sampleRate = specs.sampleRate;

        const auto spec = Base::toProcessSpec (specs);
        const auto room = sampleRate > 0.0 ? toLimitSamples (maxMilliseconds, sampleRate) : 0;

        this->forEachPrepareTarget ([&] (DelayType& line)
        {
            const auto voice = this->indexOf (line);
            const auto limit = line.getMaximumDelayInSamples();

            // Room for the whole range, then back to the limit in force inside it.
            line.setMaximumDelayInSamples (juce::jmax (room, limit));
            line.prepare (spec);
            line.setMaximumDelayInSamples (limit);

            channelsOf[(size_t) voice] = spec.numChannels > 0 ? (int) spec.numChannels : 0;
            roomOf[(size_t) voice] = juce::jmax (room, limit);
            takePending (line);
        });

        if (sampleRate <= 0.0)
            return;

        if (pendingLimitMs != -1.0)
        {
            const auto n = toLimitSamples (pendingLimitMs, sampleRate);
            pendingLimitMs = -1.0;
            this->forEachPrepareTarget ([this, n] (DelayType& line) { applyLimit (line, n); });
        }

        if (pendingDelayMs != -1.0)
        {
            const auto s = toSamples (pendingDelayMs, sampleRate);
            pendingDelayMs = -1.0;
            this->forEachPrepareTarget ([this, s] (DelayType& line)
            {
                // Whatever was posted before is older than this delay.
                pendingDelaySamples[(size_t) this->indexOf (line)].store (-1.0f, std::memory_order_relaxed);
                applyDelay (line, s);
            });
        }
    }

    void reset() noexcept
    {
        this->forEachPrepareTarget ([this] (DelayType& line)
        {
            takePending (line);
            line.reset();
        });
    }

    void process (ProcessData& data) noexcept
    {
        processLine (this->getProcessTarget(), data.channels, data.numChannels, data.numSamples);
    }

    /** A frame goes through the line sample by sample, channel after channel, as a block of
        one sample would; the frame is written back whole once every channel has its output.
    */
    template <size_t C>
    void processFrame (std::array<float, C>& frame) noexcept
    {
        auto& line = this->getProcessTarget();
        processFrameOf (line, frame, pendingDelaySamples[(size_t) this->indexOf (line)].load (std::memory_order_acquire));
    }

    /** A frame as processFrame() runs it, with `postedDelay` standing for the delay posted
        last: for a network that runs the control path of several frames ahead of their audio
        and takes each frame's posted delay (getPostedDelay()) from that pass.
    */
    template <size_t C>
    void processFrame (std::array<float, C>& frame, float postedDelay) noexcept
    {
        processFrameOf (this->getProcessTarget(), frame, postedDelay);
    }

    /** The delay in samples posted last to the line that processes now, or a negative value
        while none is posted: what its next block or frame puts in force.
    */
    float getPostedDelay() noexcept
    {
        return pendingDelaySamples[(size_t) this->indexOf (this->getProcessTarget())].load (std::memory_order_acquire);
    }

    /** True when the line that processes now takes frames of C channels (it was prepared with
        at least C and has room): processFrame() leaves any other frame unchanged.
    */
    template <size_t C>
    bool canProcessFrame() noexcept
    {
        const auto voice = (size_t) this->indexOf (this->getProcessTarget());
        return (int) C <= channelsOf[voice] && roomOf[voice] > 0;
    }

    //==============================================================================
    /** Sets the longest delay (see the class comment). */
    void setLimit (double ms) noexcept
    {
        if (sampleRate <= 0.0)
        {
            pendingLimitMs = ms;
            return;
        }

        const auto n = toLimitSamples (ms, sampleRate);
        this->forEachPrepareTarget ([this, n] (DelayType& line)
        {
            pendingLimitSamples[(size_t) this->indexOf (line)].store (n, std::memory_order_release);
        });
    }

    /** Sets the delay (see the class comment). */
    void setDelayTime (double ms) noexcept
    {
        if (sampleRate <= 0.0)
        {
            pendingDelayMs = ms;
            return;
        }

        const auto s = toSamples (ms, sampleRate);
        this->forEachPrepareTarget ([this, s] (DelayType& line)
        {
            pendingDelaySamples[(size_t) this->indexOf (line)].store (s, std::memory_order_release);
        });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setLimit (v);
        else if constexpr (P == 1)
            setDelayTime (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list) override
    {
        parameter::DefinitionBuilder<jdelay_base> b (*this, list);
        const auto max = (float) maxMilliseconds;
        const auto skew = NumVoices == 1 ? 0.30103f : 1.0f;

        b.template add<0> ("Limit", 0.0f, max, 0.0f, skew, max, "Time");
        b.template add<1> ("DelayTime", 0.0f, max, 0.0f, skew, 0.0f, "Time");
    }

    //==============================================================================
    double getSampleRate() const noexcept               { return sampleRate; }

    /** The room that prepare gave a voice's line, in samples (0 before its prepare). */
    int getRoom (int voice = 0) const noexcept          { return roomOf[(size_t) voice]; }

private:
    /** The line's new bound; the delay last asked for is held to it. */
    void applyLimit (DelayType& line, int numSamples) noexcept
    {
        line.setMaximumDelayInSamples (numSamples);
        applyRequestedDelay (line);
    }

    void applyDelay (DelayType& line, float numSamples) noexcept
    {
        requestedDelayOf[(size_t) this->indexOf (line)] = numSamples;
        applyRequestedDelay (line);
    }

    void applyRequestedDelay (DelayType& line) noexcept
    {
        const auto requested = requestedDelayOf[(size_t) this->indexOf (line)];
        line.setDelay (juce::jlimit (0.0f, (float) line.getMaximumDelayInSamples(), requested));
    }

    /** Puts the changes posted for a line in force, the limit first. A limit is rare and
        clears the line, so it is taken apart from the delay, which a modulator may post before
        every frame and which stays inline in the frame.
    */
    forcedinline void takePending (DelayType& line) noexcept
    {
        takePending (line, pendingDelaySamples[(size_t) this->indexOf (line)].load (std::memory_order_acquire));
    }

    /** The same with the delay posted last given (read from the line's post before). */
    forcedinline void takePending (DelayType& line, float postedDelay) noexcept
    {
        const auto voice = (size_t) this->indexOf (line);

        if (pendingLimitSamples[voice].load (std::memory_order_relaxed) >= 0)
            takePendingLimit (line, voice);

        // The delay posted last stays posted: putting it in force again would change nothing,
        // so it is taken only while it differs from the one in force. A modulator that posts
        // a new delay before every frame then costs a load here, not an exchange.
        if (postedDelay >= 0.0f && postedDelay != requestedDelayOf[voice])
            applyDelay (line, postedDelay);
    }

    [[gnu::noinline]] void takePendingLimit (DelayType& line, size_t voice) noexcept
    {
        const auto n = pendingLimitSamples[voice].exchange (-1, std::memory_order_acquire);

        if (n >= 0)
            applyLimit (line, juce::jmin (n, roomOf[voice]));
    }

    template <size_t C>
    forcedinline void processFrameOf (DelayType& line, std::array<float, C>& frame, float postedDelay) noexcept
    {
        const auto voice = (size_t) this->indexOf (line);

        if ((int) C > channelsOf[voice] || roomOf[voice] <= 0)
            return;

        takePending (line, postedDelay);

        std::array<float, C> out;

        for (size_t c = 0; c < C; ++c)
        {
            line.pushSample ((int) c, frame[c]);
            out[c] = line.popSample ((int) c);
        }

        frame = out;
    }

    void processLine (DelayType& line, float* const* channels, int numChannels, int numSamples) noexcept
    {
        const auto voice = (size_t) this->indexOf (line);

        if (numChannels > channelsOf[voice] || roomOf[voice] <= 0)
            return;

        takePending (line);
        Base::processChannels (line, channels, numChannels, numSamples);
    }

    double sampleRate = 0.0;
    double pendingLimitMs = -1.0;
    double pendingDelayMs = -1.0;

    std::array<int, (size_t) NumVoices> channelsOf {};
    std::array<int, (size_t) NumVoices> roomOf {};
    std::array<float, (size_t) NumVoices> requestedDelayOf {};
    std::array<std::atomic<int>, (size_t) NumVoices> pendingLimitSamples;
    std::array<std::atomic<float>, (size_t) NumVoices> pendingDelaySamples;
};

} // namespace vantra::jdsp
