#pragma once

#include "update/RealtimeContext.h"
#include "nodegraph/filters/FilterSubTypes.h"

#include <atomic>
#include <memory>

namespace kobu
{

/** One processing path of the polyphonic filter: a filter mode (0 ... 17) mapped onto one of
    the filter engine's subtypes and a submode of it, with either one filter (a voice count of
    1) or one filter per voice and a spare.

    The bank keeps frequency, gain (a linear factor), Q and sample rate and hands them to a new
    internal bank whenever the mode selects another subtype or submode. The new internal bank
    is built and configured outside the bank's lock, swapped in under it and the old one is
    deleted after the lock is released, so a mode change allocates and must not run on the
    audio thread.

    Frequency, Q and gain move along ramps of floor (sampleRate / 64 * 0.03) processing calls.
    The effect hands the bank spans of at most 64 samples (a voice's pieces, the summed
    signal's 64-sample grid), so a ramp takes at most 30 ms and less when the host's blocks
    cut the spans shorter.

    @code
    FilterBank bank (16);
    bank.setSampleRate (48000.0);
    bank.setMode (FilterBank::LowPass);
    bank.setFrequency (800.0);

    FilterRenderData r (voiceBuffer, 0, 64);
    r.voiceIndex = 3;
    bank.process (r);
    @endcode

    Threads: setters and mode changes come from any thread but the audio thread; the setters and
    the swap take the bank's spin lock, which processing and resetting take on the audio thread,
    so a setter never reaches an internal bank that a mode change has freed. Display values are
    atomics, written by the audio thread and read by displays.
*/
class FilterBank
{
public:
    /** The modes, as scripts name them. */
    enum FilterMode
    {
        LowPass = 0,
        HighPass,
        LowShelf,
        HighShelf,
        Peak,
        ResoLow,
        StateVariableLP,
        StateVariableHP,
        MoogLP,
        OnePoleLowPass,
        OnePoleHighPass,
        StateVariablePeak,
        StateVariableNotch,
        StateVariableBandPass,
        Allpass,
        LadderFourPoleLP,
        LadderFourPoleHP,
        RingMod,
        numFilterModes
    };

    /** The subtypes a mode selects, by index. */
    enum Subtype
    {
        MoogSubtype = 0,
        LadderSubtype = 1,
        StateVariableSubtype = 2,
        StateVariableEqSubtype = 3,
        BiquadSubtype = 4,
        OnePoleSubtype = 5,
        AllpassSubtype = 6,
        RingModSubtype = 7,
        noSubtype = 9
    };

    /** The most voices with a filter of their own; higher voices share the spare filter. */
    static constexpr int maxNumVoices = 256;

    /** The default ramp time of frequency, gain and Q in seconds. */
    static constexpr double defaultSmoothingTime = 0.03;

    /** The mode's names, indexed by mode. */
    static juce::StringArray getModeNames();

    //==============================================================================
    /** The filters of one subtype: the part of a bank that a mode change replaces. */
    class InternalBank
    {
    public:
        virtual ~InternalBank() = default;

        virtual void setSampleRate (double sampleRate) noexcept = 0;
        virtual void setMode (int submode) noexcept = 0;
        virtual void setSmoothingTime (double seconds) noexcept = 0;
        virtual void setFrequency (double hz) noexcept = 0;
        virtual void setQ (double q) noexcept = 0;
        virtual void setGain (double gainFactor) noexcept = 0;

        /** Filters the record's span with the filter of the record's voice. */
        virtual void process (FilterRenderData& r) noexcept KOBU_NONBLOCKING = 0;

        /** Jumps the voice's filter to its targets and clears its state. */
        virtual void reset (int voiceIndex) noexcept KOBU_NONBLOCKING = 0;
    };

    /** One filter of a subtype, for every voice. */
    template <class SubType>
    class InternalMonoBank : public InternalBank
    {
    public:
        InternalMonoBank() = default;

        void setSampleRate (double sampleRate) noexcept override    { filter.prepare (sampleRate, 0, filter.getNumChannels()); }
        void setMode (int submode) noexcept override                { filter.setType (submode); }
        void setSmoothingTime (double seconds) noexcept override    { filter.setSmoothing (seconds); }
        void setFrequency (double hz) noexcept override             { filter.setFrequency (hz); }
        void setQ (double q) noexcept override                      { filter.setQ (q); }
        void setGain (double gainFactor) noexcept override          { filter.setGainFactor (gainFactor); }

        void process (FilterRenderData& r) noexcept override        { filter.process (r); }
        void reset (int) noexcept override                          { filter.reset(); }

        MultiChannelFilter<SubType> filter;
    };

    /** A filter of a subtype per voice (at most 256) and a spare for the voices above. */
    template <class SubType>
    class InternalPolyBank : public InternalBank
    {
    public:
        explicit InternalPolyBank (int numVoicesToUse)
            : numVoices (juce::jlimit (0, maxNumVoices, numVoicesToUse)),
              filters (new MultiChannelFilter<SubType>[(size_t) maxNumVoices + 1])
        {
        }

        void setSampleRate (double sampleRate) noexcept override    { forEach ([=] (auto& f) { f.prepare (sampleRate, 0, f.getNumChannels()); }); }
        void setMode (int submode) noexcept override                { forEach ([=] (auto& f) { f.setType (submode); }); }
        void setSmoothingTime (double seconds) noexcept override    { forEach ([=] (auto& f) { f.setSmoothing (seconds); }); }
        void setFrequency (double hz) noexcept override             { forEach ([=] (auto& f) { f.setFrequency (hz); }); }
        void setQ (double q) noexcept override                      { forEach ([=] (auto& f) { f.setQ (q); }); }
        void setGain (double gainFactor) noexcept override          { forEach ([=] (auto& f) { f.setGainFactor (gainFactor); }); }

        void process (FilterRenderData& r) noexcept override        { getFilter (r.voiceIndex).process (r); }
        void reset (int voiceIndex) noexcept override               { getFilter (voiceIndex).reset(); }

        /** The voice's filter, or the spare for a voice outside the voice count. */
        MultiChannelFilter<SubType>& getFilter (int voiceIndex) noexcept
        {
            return filters[juce::isPositiveAndBelow (voiceIndex, numVoices) ? voiceIndex : maxNumVoices];
        }

        int getNumVoices() const noexcept                           { return numVoices; }

    private:
        template <typename F>
        void forEach (F&& f) noexcept
        {
            // The spare takes the settings too, so that a voice beyond the count is filtered
            // with the bank's values at the bank's rate.
            for (int i = 0; i < numVoices; ++i)
                f (filters[i]);

            f (filters[maxNumVoices]);
        }

        const int numVoices;
        std::unique_ptr<MultiChannelFilter<SubType>[]> filters;
    };

    //==============================================================================
    /** A bank for the voice count (1 makes a single filter), at 44.1 kHz, without an internal
        bank until setType() or setMode() selects one.
    */
    explicit FilterBank (int numVoices);
    ~FilterBank();

    /** Selects the mode's subtype and submode; the same mode again does nothing. A mode
        outside 0 ... 17 is stored and changes no filter. Allocates: not on the audio thread.
    */
    void setMode (int newMode);

    /** Builds an internal bank of the subtype and submode from the stored values and swaps it
        in; the same pair again does nothing. Allocates: not on the audio thread.
    */
    void setType (int newSubtype, int newSubmode);

    void setSampleRate (double newSampleRate);
    void setFrequency (double hz);
    void setQ (double newQ);

    /** The gain as a linear factor (the shelves and the peaks use it). */
    void setGain (double gainFactor);

    int getMode() const noexcept                    { return mode.load(); }
    int getSubtype() const noexcept                 { return subtype; }
    int getSubmode() const noexcept                 { return submode; }
    double getFrequency() const noexcept            { return frequency.load(); }
    double getQ() const noexcept                    { return q.load(); }
    double getGain() const noexcept                 { return gain.load(); }
    double getSampleRate() const noexcept           { return sampleRate.load(); }
    int getNumVoices() const noexcept               { return numVoices; }

    //==============================================================================
    /** Filters the record's span in place with the filter of its voice (-1 for the single
        filter of a mono bank), under the bank's lock.
    */
    void process (FilterRenderData& r) noexcept KOBU_NONBLOCKING;

    /** Jumps the voice's filter to its targets and clears its state, under the bank's lock. */
    void reset (int voiceIndex) noexcept KOBU_NONBLOCKING;

    /** Calls f (internalBank) under the bank's lock (tests and the effect's own checks). */
    template <typename F>
    void withInternalBank (F&& f)
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        f (internalBank.get());
    }

    //==============================================================================
    /** The modulation of the last call that wrote the display values. */
    void setDisplayValues (float modulatedFrequency, float gainFactor, float qFactor) noexcept
    {
        displayFrequency.store (modulatedFrequency, std::memory_order_relaxed);
        displayGainFactor.store (gainFactor, std::memory_order_relaxed);
        displayQFactor.store (qFactor, std::memory_order_relaxed);
    }

    float getDisplayFrequency() const noexcept      { return displayFrequency.load (std::memory_order_relaxed); }
    float getDisplayGainFactor() const noexcept     { return displayGainFactor.load (std::memory_order_relaxed); }
    float getDisplayQFactor() const noexcept        { return displayQFactor.load (std::memory_order_relaxed); }

    /** The voice whose calls write the display values; -1: only the summed path writes them. */
    void setDisplayVoice (int voiceIndex) noexcept  { displayVoice.store (voiceIndex, std::memory_order_relaxed); }
    int getDisplayVoice() const noexcept            { return displayVoice.load (std::memory_order_relaxed); }

    /** The curve a display draws for a mode: one biquad, or the empty record for a mode
        above 17. The frequency is limited to 20 Hz ... half the rate (a rate below 1 counts
        as 44.1 kHz), Q to 0.3 ... 8 and the gain factor to 0.01 ... 32.
    */
    static FilterDataObject::CoefficientData getDisplayCoefficients (int mode, double frequency, double q,
                                                                     double gainFactor, double sampleRate) noexcept;

private:
    /** The Q that the internal bank gets: twice the bank's for the four-pole high pass, whose
        state-variable stage stands in for a second pole pair.
    */
    double getInternalQ() const noexcept;

    std::unique_ptr<InternalBank> createInternalBank (int newSubtype) const;

    juce::SpinLock lock;
    juce::CriticalSection typeLock;   // serialises mode changes (never taken by the audio thread)

    std::atomic<int> mode { StateVariableLP };
    std::atomic<double> frequency { 20000.0 }, q { 1.0 }, gain { 1.0 }, sampleRate { 44100.0 };
    std::atomic<float> displayFrequency { 1.0f }, displayGainFactor { 1.0f }, displayQFactor { 1.0f };
    std::atomic<int> displayVoice { -1 };

    const int numVoices;
    int subtype = noSubtype;
    int submode = -1;
    std::unique_ptr<InternalBank> internalBank;

    JUCE_DECLARE_NON_COPYABLE (FilterBank)
};

} // namespace kobu
