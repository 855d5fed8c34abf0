#pragma once

#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "complexdata/Table.h"
#include "complexdata/ThumbnailSink.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace kobu
{

/**
    A curve that shapes one parameter of a sound over the length of its sample: the gain, the
    pitch or the cut-off of a low-pass filter.

    The curve is an ordinary table, stored as text in the sound's "GainTable", "PitchTable" or
    "LowPassTable" property. The envelope turns it into one value per 32 samples of the first
    microphone's sample (length / 32 + 1 values), already converted: a gain factor (2 x, so
    0.5 is unity), a pitch factor within a semitone down and up, or a frequency in Hz. Voices
    read the value at their playback position.

    Editing the table writes its text into the sound's property (with undo) and rebuilds the
    values 200 ms after the last edit, so a drag of a point rebuilds once.

    An editor of the table may attach the thumbnail that shows the sample under the curve:
    at every rebuild it is handed a new reader of the first microphone's sample (or cleared
    when there is none), on the message thread. The table refers to it weakly.

    Threads: edits, rebuilds and destruction on the message thread (or wherever the sound's
    property is written); getValueAt() on the audio thread, which gives up (answering 1) while
    the values are being replaced rather than wait.
*/
class ModulatorSamplerSound::EnvelopeTable : public ComplexDataUIUpdaterBase::EventListener,
                                              private juce::Timer
{
public:
    enum Type
    {
        Gain = 0,
        Pitch,
        LowPass,
        numTypes
    };

    /** One value per this many samples. */
    static constexpr int samplesPerValue = 32;

    /** Milliseconds after the last edit at which the values are rebuilt. */
    static constexpr int rebuildDelayMs = 200;

    /** Restores the curve from the text and builds the values. */
    EnvelopeTable (ModulatorSamplerSound& owner, Type type, const juce::String& text);
    ~EnvelopeTable() override;

    /** The property that stores the table of a type. */
    static juce::Identifier getPropertyId (Type type);

    /** The look-up value of a table value (0 ... 1) for a type. */
    static float convertValue (Type type, float tableValue) noexcept;

    static juce::String gainTableValueToText (float x);
    static juce::String pitchTableValueToText (float x);
    static juce::String lowPassTableValueToText (float x);

    /** The value at a voice's position in samples (from the sample start; a looping sound
        wraps into its loop). 1 while the values are being replaced.
    */
    float getValueAt (double voiceUptime) const noexcept KOBU_NONBLOCKING;

    /** Rebuilds the values from the curve and the sample's length and range now. */
    void rebuildLookupValues();

    /** Takes a text written into the property from outside (an undo, a script) unless it is the
        curve's own text.
    */
    void restoreIfChanged (const juce::String& text);

    Table& getTable() noexcept                          { return *table; }
    Type getType() const noexcept                       { return type; }
    int getNumElements() const noexcept                 { return numElements; }
    juce::Range<int> getSampleRange() const noexcept    { return sampleRange; }

    /** How often the values were built (the construction counts). */
    int getNumRebuilds() const noexcept                 { return numRebuilds; }

    /** Attaches the thumbnail of the sample (null detaches it) and hands it the sample now. */
    void setThumbnail (ThumbnailSink* newThumbnail);
    ThumbnailSink* getThumbnail() const noexcept        { return thumbnail.get(); }

    /** A copy of the values (message thread; for editors and checks). */
    std::vector<float> getValues() const;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType t, juce::var value) override;

private:
    void timerCallback() override;
    void updateThumbnail();

    ModulatorSamplerSound& sound;
    const Type type;
    juce::ReferenceCountedObjectPtr<SampleLookupTable> table;

    int numElements = 0;
    std::vector<float> values;
    juce::Range<int> sampleRange;
    mutable ReadWriteSpinLock lock;
    int numRebuilds = 0;
    juce::WeakReference<ThumbnailSink> thumbnail;

    JUCE_DECLARE_NON_COPYABLE (EnvelopeTable)
};

} // namespace kobu
