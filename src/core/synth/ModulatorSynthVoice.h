#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/events/KobuEvent.h"
#include "update/RealtimeContext.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace kobu
{

class ModulatorSynth;

/** The base class of every voice of a sound generator.

    Beside what JUCE's voice keeps (note, channel, sound, key and pedal flags), a voice knows
    the event that started it (note-offs and fades find it by the event id), a gain and a
    pitch factor taken from that event with a fade for each, a kill fade that silences it
    within the owner's "KillFadeTime", an uptime that advances with the pitch, an optional
    stop position after which it fades out, and its own render buffer.

    A subclass renders a span of samples into the voice buffer in calculateBlock(); the base
    applies the event gain, the fades and the kill fade, adds the buffer to the generator's
    buffer and decides, in checkRelease(), whether the voice has ended. An ended voice resets
    itself and waits on the owner's list of voices pending removal until the next span.

    Everything runs on the audio thread, except prepareToPlay() and the resets that the owner
    makes under the audio lock.
*/
class ModulatorSynthVoice : public juce::SynthesiserVoice
{
public:
    /** A fade of the event gain or the event pitch factor. */
    template <typename ValueType>
    struct Fade
    {
        ValueType current = ValueType (1);
        ValueType target = ValueType (1);
        int remaining = 0;
        ValueType step = ValueType (0);
        int total = 0;

        bool isRunning() const noexcept                 { return remaining > 0; }

        /** Rests at a value: no fade runs. */
        void rest (ValueType value) noexcept
        {
            current = target = value;
            remaining = 0;
        }

        /** Fades to a target over a number of samples (below 1: at once). A fade that already
            aims at the target starts again only when its length changes.
        */
        void start (ValueType newTarget, int numSamples) noexcept
        {
            if (newTarget == target && numSamples == total)
                return;

            target = newTarget;
            total = numSamples;
            remaining = juce::jmax (0, numSamples);

            if (numSamples > 0)
                step = (newTarget - current) / (ValueType) numSamples;
            else
                current = newTarget;
        }

        /** Advances one sample; the last step lands on the target. */
        ValueType next() noexcept
        {
            if (remaining <= 0)
                return target;

            --remaining;
            current = remaining == 0 ? target : current + step;
            return current;
        }
    };

    ModulatorSynthVoice (ModulatorSynth* ownerSynth);
    ~ModulatorSynthVoice() override;

    //==============================================================================
    /** Any sound that exists. */
    bool canPlaySound (juce::SynthesiserSound* sound) override  { return sound != nullptr; }

    /** Clears the kill and release flags, zeroes the uptime and its delta and activates the
        voice. A subclass computes its uptime delta after calling this.
    */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;

    /** Marks the voice released, stops its modulation and effects, and checks whether it has
        ended.
    */
    void stopNote (float velocity, bool allowTailOff) override;

    void pitchWheelMoved (int) override                         {}
    void controllerMoved (int, int) override                    {}

    /** Renders a span into the voice buffer (calculateBlock()), applies the stop position,
        the event gain, the volume fade and the kill fade, adds the buffer to the output and
        checks whether the voice has ended. Does nothing while the voice is not active.
    */
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Renders a span for a container that mixes the voice into its own buffer (a synth
        group): the voice's calculation and its kill fade, with every channel of the buffer
        holding the span (a mono span is copied into the second channel). The event gain, the
        mix and the release check are the container's.
    */
    void renderForContainer (int startSample, int numSamples) noexcept;

    /** Renders the span [startSample, startSample + numSamples) into the voice buffer and
        advances the uptime.
    */
    virtual void calculateBlock (int startSample, int numSamples) KOBU_NONBLOCKING = 0;

    /** Stores the sample rate and grows the voice buffer to the block size (never shrinks). */
    virtual void prepareToPlay (double sampleRate, int samplesPerBlock);

    /** Stops the uptime and marks the voice inactive, without a reset. */
    virtual void deactivate();

    /** Ends the voice at once: clears its note and sound, resets it in the owner's modulation
        chains and effects, returns every field to rest and puts the voice on the owner's list
        of voices pending removal.
    */
    virtual void resetVoice();

    /** Resets a killed voice whose kill fade has fallen below -60 dB, keeps a voice whose gain
        envelopes still play or whose voice effects ring, and resets every other one.
    */
    virtual void checkRelease();

    //==============================================================================
    ModulatorSynth* getOwnerSynth() const noexcept              { return owner; }
    int getVoiceIndex() const noexcept                          { return voiceIndex; }

    /** Set by the owner when it adds the voice. */
    void setVoiceIndex (int newIndex) noexcept                  { voiceIndex = newIndex; }

    bool isActive() const noexcept                              { return active; }
    bool isReleased() const noexcept                            { return released; }
    bool isKilled() const noexcept                              { return killed; }

    /** Flags the voice for the kill fade. */
    void killVoice() noexcept                                   { killed = true; }

    float getKillFadeValue() const noexcept                     { return killFadeValue; }
    float getKillFadeFactor() const noexcept                    { return killFadeFactor.load (std::memory_order_relaxed); }
    void setKillFadeFactor (float newFactor) noexcept           { killFadeFactor.store (newFactor, std::memory_order_relaxed); }

    /** Whether the owner may leave this voice unrendered across the events of the next
        numSamples samples and render it in one run later: true only while nothing in the
        voice's output depends on where its spans begin and it cannot end on its own within
        them (it is not killed or released, no fade runs, its sound plays on past them). The
        owner still renders it up to any event that changes it (a note-off of its event, a
        note-on of its key, a steal) and up to every other kind of event first. This base
        answers false: such a voice renders span by span, as the events cut the block.
    */
    virtual bool canRenderAcrossEvents (int numSamples) const noexcept;

    /** Starts loading the members that rendering a span reads into the cache. The voices lie
        apart in memory and the samples each one streams push the others out: the owner calls
        it for a voice a few places ahead of the one it renders. Changes nothing. This base asks
        for its own members (prefetchBaseState()); a subclass whose span reads members of its
        own asks for those instead.

        The call itself reads the voice's first line (its virtual table): the owner asks for
        the base's members, that line among them, with prefetchBaseState() one voice earlier.
    */
    virtual void prefetchRenderState() const noexcept;

    /** Starts loading the objects that a span reads through the members (the buffers it
        reads from). It follows the members' pointers, so call it once the lines of
        prefetchRenderState() have arrived. The base has nothing of the kind. Changes nothing.
    */
    virtual void prefetchRenderData() const noexcept;

    /** Starts loading the first samples that the next span reads. It reads what
        prefetchRenderData() asked for, so call it once that has arrived. The base has nothing
        of the kind. Changes nothing.
    */
    virtual void prefetchFirstSamples() const noexcept;

    /** Starts loading the lines of the base's members that a span reads, the first line (the
        virtual table) among them, from the voice's address alone: it reads nothing of the
        voice, so that a voice far ahead costs no wait. Inline: the owner's render loop, in
        another file, calls it for every voice.
    */
    static void prefetchBaseState (const ModulatorSynthVoice* v) noexcept
    {
       #if defined (__GNUC__)
        // Addresses only: nothing here reads the voice. The buffer is read at its start (its
        // size and its first channel pointers, within 48 bytes) and written at its end (its
        // clear flag).
        const auto* buffer = reinterpret_cast<const char*> (&v->voiceBuffer);
        __builtin_prefetch (v);
        __builtin_prefetch (buffer);
        __builtin_prefetch (buffer + 47);
        __builtin_prefetch (buffer + sizeof (v->voiceBuffer) - 1);
        __builtin_prefetch (&v->uptimeDelta);
        __builtin_prefetch (&v->voiceIndex);
        __builtin_prefetch (&v->renderedUpTo);
        __builtin_prefetch (&v->currentEvent);
        __builtin_prefetch (&v->volumeFade);
        __builtin_prefetch (&v->deferredGains);
        __builtin_prefetch (&v->startTime);
       #else
        juce::ignoreUnused (v);
       #endif
    }

    /** Starts loading a voice's first line (its virtual table, note and channel) from its
        address alone; a null voice is left alone.
    */
    static void prefetchFirstLine (const juce::SynthesiserVoice* voice) noexcept
    {
       #if defined (__GNUC__)
        if (voice != nullptr)
            __builtin_prefetch (voice);
       #else
        juce::ignoreUnused (voice);
       #endif
    }

    /** The position in the current block up to which the owner has rendered the voice. */
    int getRenderedUpTo() const noexcept                        { return renderedUpTo; }
    void setRenderedUpTo (int position) noexcept                { renderedUpTo = position; }

    /** Set by the owner for the first voice rendered in a span. */
    void setIsFirstVoiceInSpan (bool isFirst) noexcept          { firstVoice = isFirst; }
    bool isFirstVoiceInSpan() const noexcept                    { return firstVoice; }

    //==============================================================================
    const KobuEvent& getCurrentEvent() const noexcept           { return currentEvent; }
    void setCurrentEvent (const KobuEvent& e) noexcept          { currentEvent = e; }

    int getTransposeAmount() const noexcept                     { return transposeAmount; }
    void setTransposeAmount (int semitones) noexcept            { transposeAmount = semitones; }

    double getStartTime() const noexcept                        { return startTime; }
    void setStartTime (double seconds) noexcept                 { startTime = seconds; }

    double getUptime() const noexcept                           { return voiceUptime; }
    void setUptime (double newUptime) noexcept                  { voiceUptime = newUptime; }

    double getUptimeDelta() const noexcept                      { return uptimeDelta; }
    void setUptimeDelta (double newDelta) noexcept              { uptimeDelta = newDelta; }

    double getBaseUptimeDelta() const noexcept                  { return baseUptimeDelta; }
    void setBaseUptimeDelta (double newDelta) noexcept          { baseUptimeDelta = newDelta; }

    float getEventGain() const noexcept                         { return eventGain; }
    void setEventGain (float newGain) noexcept                  { eventGain = newGain; }

    double getEventPitchFactor() const noexcept                 { return eventPitchFactor; }
    void setEventPitchFactor (double newFactor) noexcept        { eventPitchFactor = newFactor; }

    /** The gain and pitch values that a script gives the voice ("Synth.setVoiceGainValue",
        "Synth.setVoicePitchValue"); 1 until a script sets them. The gain multiplies what the
        voice adds to its synth's output, the pitch value its pitch ratio (2 is an octave up).
        Any thread may set them; the voice reads them for every span it renders.
    */
    float getScriptGainValue() const noexcept                   { return scriptGainValue.load (std::memory_order_relaxed); }
    void setScriptGainValue (float newValue) noexcept           { scriptGainValue.store (newValue, std::memory_order_relaxed); }

    double getScriptPitchValue() const noexcept                 { return scriptPitchValue.load (std::memory_order_relaxed); }
    void setScriptPitchValue (double newValue) noexcept         { scriptPitchValue.store (newValue, std::memory_order_relaxed); }

    /** The factors the voice plays with: the script's values, where a value that is no
        finite number (and for the pitch one that is not above 0, which would run the voice
        backwards or stop it) counts as 1. Read for every span the voice renders.
    */
    float getScriptGainFactor() const noexcept
    {
        const auto g = getScriptGainValue();
        return std::isfinite (g) ? g : 1.0f;
    }

    double getScriptPitchFactor() const noexcept
    {
        const auto p = getScriptPitchValue();
        return std::isfinite (p) && p > 0.0 ? p : 1.0;
    }

    Fade<float>& getVolumeFade() noexcept                       { return volumeFade; }
    Fade<double>& getPitchFade() noexcept                       { return pitchFade; }

    /** A fade-out starts once the uptime passes the position (when above 0). */
    void setStopPosition (double position, double fadeSeconds) noexcept
    {
        stopPosition = position;
        stopFadeTime = fadeSeconds;
    }

    double getStopPosition() const noexcept                     { return stopPosition; }

    juce::AudioBuffer<float>& getVoiceBuffer() noexcept         { return voiceBuffer; }

protected:
    /** Whether the voice plays on unchanged by its own fades: active, neither killed nor
        released, no volume or pitch fade running, its event gain not 0 and no stop position
        ahead. What subclasses build canRenderAcrossEvents() on.
    */
    bool playsSteadily() const noexcept
    {
        return active && ! killed && ! released && ! volumeFade.isRunning() && ! pitchFade.isRunning()
               && eventGain != 0.0f && ! (stopPosition > 0.0);
    }

    /** Multiplies the span of the voice buffer's first channels (all with -1) by the owner's
        gain modulation of this voice: its per-sample values when it has them, else its constant
        value (when not 1).
    */
    void applyGainModulation (int startSample, int numSamples, int numChannelsToProcess = -1) noexcept;

    /** Lets the owner's voice effects render this voice's buffer for the span. */
    void renderPolyphonicEffects (int startSample, int numSamples);

    /** Whether renderPolyphonicEffects() has effects to render. */
    bool hasPolyphonicEffects() const noexcept;

    /** Leaves the last gains of a stereo span to the mix: instead of passes of their own over
        the voice buffer, the base multiplies each sample by them as it adds the span to the
        output, in the order the passes would have taken (the per-sample values, from the
        span's start, unless null; then the left or right gain), before the event gain. Call
        it at the end of calculateBlock(), once nothing else reads or changes the span; every
        sample comes out as the passes would have made it, bit for bit.
    */
    void deferSpanGains (const float* values, float leftGain, float rightGain) noexcept;

    /** Applies gains that deferSpanGains() left to the voice buffer itself. */
    void applyDeferredGains (int startSample, int numSamples) noexcept;

    /** Finishes a span that a subclass rendered into the first channel only, as if it had
        copied that channel into every other one.

        With voice effects, the copies are made and the effects render the buffer. Without
        them, every channel would stay a copy of the first through the event gain and the
        fades, so the copy is left out: only the first channel is faded and it is added to
        both output channels, with the same result for a fraction of the work. The second
        channel of the voice buffer then holds nothing of the span. Only the second channel
        is a copy: a buffer of more channels keeps what the others hold.
    */
    void finishMonoSpan (int startSample, int numSamples);

    /** The pitch factor per sample of the span (indexed from startSample), or null when pitch
        is not modulated per sample in this span.
    */
    const float* getPitchValues() const noexcept;

    juce::AudioBuffer<float> voiceBuffer;

    double uptimeDelta = 0.0;
    double baseUptimeDelta = 0.0;
    double voiceUptime = 0.0;

private:
    void applyStopPosition() noexcept;
    void applyEventGain (int startSample, int numSamples) noexcept;
    void applyKillFade (int startSample, int numSamples) noexcept;
    void applyScriptGain (int startSample, int numSamples) noexcept;

    ModulatorSynth* const owner;
    int voiceIndex = 0;
    int transposeAmount = 0;
    double eventPitchFactor = 1.0;
    float eventGain = 1.0f;
    std::atomic<float> scriptGainValue { 1.0f };
    std::atomic<double> scriptPitchValue { 1.0 };

    bool active = false;
    float killFadeValue = 1.0f;
    std::atomic<float> killFadeFactor { 0.5f };
    bool killed = false;
    bool firstVoice = false;
    int renderedUpTo = 0;

    double stopPosition = -1.0;
    double stopFadeTime = 0.0;

    KobuEvent currentEvent;
    Fade<double> pitchFade;
    Fade<float> volumeFade;

    /** Gains of the span that deferSpanGains() left to the mix. */
    struct DeferredGains
    {
        const float* values = nullptr;
        float left = 1.0f, right = 1.0f;
        bool pending = false;
    };

    DeferredGains deferredGains;

    bool released = false;
    bool monoSpan = false;   // the span's other channels are copies of the first, not made
    double startTime = std::numeric_limits<double>::max();

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynthVoice)
};

} // namespace kobu
