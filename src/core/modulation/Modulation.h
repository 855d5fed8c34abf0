#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"

#include <atomic>

namespace kobu
{

class Processor;
class PlotterSink;

//==============================================================================
/** The modulation part of every module that produces a modulation signal: what the signal is
    used for (its mode), how strongly it acts (its intensity, smoothed while it changes),
    whether its raw values are read as bipolar, and the level around which gain modulation
    scales.

    It is a virtual base, so a module that reaches it through several paths has exactly one;
    the most derived class constructs it with the mode.

    The modes and how one computed raw value q (0 ... 1) acts on a target value d, with
    intensity I, gain origin G and q' = 2q - 1 when bipolar, else q:

    | mode       | neutral | effect                                               |
    |------------|---------|------------------------------------------------------|
    | Gain (0)   | 1       | d = G + (d - G) * ((1 - I) + q * I)                   |
    | Pitch (1)  | 1       | d = d * 2^(I * q')  (one unit is one octave)         |
    | Pan (2)    | 0       | d = d + I * q'                                       |
    | Raw (3)    | 1       | bipolar: d = q; otherwise as Gain                    |
    | Offset (4) | 0       | d = d + I * q'                                       |
    | Combined (5)| 1      | chains only: each modulator acts by its own mode     |

    Nothing here takes a lock: mode, intensity, bipolar flag and gain origin are atomics that
    the audio thread reads as they are. The intensity ramp belongs to the thread that computes
    blocks; a new intensity reaches it at the next block.
*/
class Modulation
{
public:
    /** The modulation modes; the numbers are the stored and compared values. */
    enum Mode : int
    {
        Gain = 0,
        Pitch = 1,
        Pan = 2,
        Raw = 3,
        Offset = 4,
        Combined = 5,
        numModes
    };

    explicit Modulation (Mode initialMode);
    virtual ~Modulation();

    /** The module that carries this modulation. */
    virtual Processor* getOwnerModule() = 0;

    /** Whether the values computed now belong on the display. */
    virtual bool shouldUpdateDisplay() const            { return true; }

    /** Stores the mode and tells the mode listeners with the notification type. */
    virtual void setMode (Mode newMode, juce::NotificationType notification);

    /** Stores the level that gain modulation scales around. */
    virtual void setGainOrigin (float newGainOrigin);

    Mode getMode() const noexcept                       { return (Mode) mode.load (std::memory_order_relaxed); }
    float getGainOrigin() const noexcept                { return gainOrigin.load (std::memory_order_relaxed); }

    /** Stores the intensity and tells the intensity listeners asynchronously. Until the first
        preparation the change acts at once; afterwards a time-variant modulator glides to it
        over 50 ms. Any thread: a learned controller or a macro sets it on the audio thread,
        so once the module has given the broadcaster its pooled updater
        (deliverIntensityAtPooledTicks()) the send posts no message.
    */
    void setIntensity (float newIntensity);
    float getIntensity() const noexcept                 { return intensity.load (std::memory_order_relaxed); }

    bool isBipolar() const noexcept                     { return bipolar.load (std::memory_order_relaxed); }

    /** Writes the bipolar flag without any notification (the state restore's entry). */
    void setBipolar (bool shouldBeBipolar) noexcept     { bipolar.store (shouldBeBipolar, std::memory_order_relaxed); }

    /** 0 in Pan and Offset mode, 1 in every other mode. */
    static float getNeutralValue (Mode m) noexcept      { return (m == Pan || m == Offset) ? 0.0f : 1.0f; }

    /** The raw value that leaves a target unchanged in the current mode and bipolar state. */
    float getNeutralRawValue() const noexcept;

    /** Links a display (a Plotter, or null to unlink); block computation feeds it. A display
        fed by another modulation is taken from it. The link is changed under a lock that a
        push holds, so once this returns no push of the old display runs. Message thread.
    */
    void setPlotter (PlotterSink* display);

    /** The linked display, or null. Message thread (the audio thread uses pushToPlotter()). */
    PlotterSink* getPlotter() const noexcept;

    /** Hands computed values to the linked display, if any. Audio thread: one attempt at the
        link's lock, which only a change of the link holds (the values are dropped then).
    */
    void pushToPlotter (const float* values, int startIndex, int numValues) noexcept KOBU_NONBLOCKING;

    LambdaBroadcaster<int>& getModeBroadcaster() noexcept       { return modeBroadcaster; }
    LambdaBroadcaster<float>& getIntensityBroadcaster() noexcept { return intensityBroadcaster; }

    /** Delivers the intensity changes at the ticks of the pooled updater instead of through a
        posted message (whose post takes the message queue's lock): the modules call it in
        their constructors, before any listener or send. Does nothing with a null updater.
    */
    void deliverIntensityAtPooledTicks (PooledUIUpdater* updater) { intensityBroadcaster.enableLockFreeUpdate (updater); }

    //==============================================================================
    /** Reads "ModulationMode" (when the parent module is a modulation in Combined mode) and
        sets it with an asynchronous notification.
    */
    void restoreModulationMode (const juce::ValueTree& v, Processor* parent);

    /** Writes "ModulationMode" when the parent module is a modulation in Combined mode. */
    void storeModulationMode (juce::ValueTree& v, Processor* parent) const;

    //==============================================================================
    /** The smoother that glides the intensity during block computation. */
    struct IntensityRamp
    {
        float currentValue = 0.0f;
        float targetValue = 0.0f;
        float step = 0.0f;
        int stepsLeft = 0;
        int rampLength = 0;

        /** A new target: jumps with a length of 0 or less, else starts a ramp. */
        void setTarget (float newTarget) noexcept;

        /** Takes one step and returns the value for this index. */
        float next() noexcept;

        bool isSmoothing() const noexcept               { return stepsLeft > 0; }
    };

    const IntensityRamp& getIntensityRamp() const noexcept { return ramp; }

protected:
    friend class TimeModulation;

    IntensityRamp ramp;

    /** Set by the first preparation: from then on, only block computation moves the ramp. */
    std::atomic<bool> rampOwnedByRenderer { false };

private:
    std::atomic<int> mode;
    std::atomic<float> intensity;
    std::atomic<bool> bipolar;
    std::atomic<float> gainOrigin { 0.0f };

    juce::WeakReference<PlotterSink> display;
    ReadWriteSpinLock displayLock;

    LambdaBroadcaster<int> modeBroadcaster;
    LambdaBroadcaster<float> intensityBroadcaster;

    JUCE_DECLARE_NON_COPYABLE (Modulation)
};

//==============================================================================
/** The part of modulations that compute a run of control-rate values per block: time-variant
    modulators, envelopes and chains.

    Control rate is one value per 8 samples. A span of n samples that starts at sample s covers
    the control-rate indexes s / 8 up to, not including, s / 8 + n / 8.

    The computed values live in memory that the caller lends for the block
    (setComputedValuesBuffer()): the modulator owns no buffer of its own.
*/
class TimeModulation : public virtual Modulation
{
public:
    TimeModulation();
    ~TimeModulation() override;

    /** Writes the raw values for the control-rate indexes [start, start + number) into the
        computed values.
    */
    virtual void calculateBlock (int startIndex, int numValues) KOBU_NONBLOCKING = 0;

    /** Lends the memory that the next calculateBlock() writes into. */
    void setComputedValuesBuffer (float* data, int numValues) noexcept
    {
        computedValues = data;
        numComputedValues = numValues;
    }

    float* getComputedValues() noexcept                 { return computedValues; }
    int getNumComputedValues() const noexcept           { return numComputedValues; }

    /** Control rate = sample rate * 0.125; the intensity ramp lasts 50 ms of control rate. */
    virtual void prepareControlRate (double sampleRate);

    double getControlRate() const noexcept              { return controlRate; }

    /** True when the owner module has been prepared (its sample rate is not -1). */
    bool isPrepared();

    /** Combines the computed values [start, start + number) into the target buffer at the
        same indexes by the mode. In Pitch mode the computed values are replaced by the factors
        they stand for.
    */
    void combineComputedValues (float* target, int startIndex, int numValues) noexcept;

    /** Combines one computed value into one target value, as combineComputedValues() would
        combine a run whose computed values and target values are each that one value.
        Returns false (and leaves the target alone) where that takes the run itself: a
        gliding intensity, or a mode other than Gain (or Raw without bipolar values).
    */
    bool combineSteadyValue (float& target, float computed) noexcept;

    /** Switches the intensity ramp off, so that intensity changes act at once. */
    void switchOffIntensityRamp() noexcept;

private:
    float* computedValues = nullptr;
    int numComputedValues = 0;
    double controlRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TimeModulation)
};

//==============================================================================
/** The per-voice interface of a modulation: which voice was started last (the display follows
    it), which voice is being computed, and starting and resetting voices.
*/
class VoiceModulation : public virtual Modulation
{
public:
    explicit VoiceModulation (int numVoices);
    ~VoiceModulation() override;

    /** Starts a voice; returns its start value. */
    virtual float startVoice (int voiceIndex) = 0;

    /** Resets a voice. */
    virtual void reset (int voiceIndex) = 0;

    /** Resets every voice, from the first to the last. */
    virtual void resetAllVoices();

    int getNumModulationVoices() const noexcept         { return numModulationVoices; }

    int getLastStartedVoice() const noexcept            { return lastStartedVoice.load (std::memory_order_relaxed); }
    void setLastStartedVoice (int v) noexcept           { lastStartedVoice.store (v, std::memory_order_relaxed); }

    /** The voice being computed now, -1 outside per-voice computation. */
    int getCurrentVoice() const noexcept                { return currentVoice; }
    void setCurrentVoice (int v) noexcept               { currentVoice = v; }

private:
    std::atomic<int> lastStartedVoice { 0 };
    int currentVoice = -1;
    const int numModulationVoices;

    JUCE_DECLARE_NON_COPYABLE (VoiceModulation)
};

} // namespace kobu
