#pragma once

#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/modulation/ExternalDataOwners.h"
#include "resources/pools/SharedPool.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

/** The base of the modules that play one audio file: it owns the one audio-file object and
    keeps, in the module's state, which file it plays and the parts of it that are used.

    | property    | meaning                                   |
    |-------------|-------------------------------------------|
    | "FileName"  | the pool reference of the file ("": none) |
    | "min"       | the first sample of the used range        |
    | "max"       | the end of the used range (exclusive)     |
    | "loopStart" | the first sample of the loop              |
    | "loopEnd"   | the end of the loop                       |

    A module calls saveAudioFileState() and restoreAudioFileState() from its own state export
    and restore. The loop is always stored and restored inside the used range.

    The module follows the audio-file pool of the project in use when it is made (the current
    expansion's when expansions are on, else the instance's own): when the pool reloads the
    file the module plays, the module loads it again and keeps its range and loop.
*/
class AudioSampleProcessor : public ProcessorWithSingleStaticExternalData,
                             private PoolBase::Listener
{
public:
    explicit AudioSampleProcessor (MainController* mc);
    ~AudioSampleProcessor() override;

    /** Writes the file reference, the range and the loop (the whole range when the loop is
        empty or starts past the range).
    */
    void saveAudioFileState (juce::ValueTree& v) const;

    /** Loads the reference (a file already loaded is kept), then sets the range and the loop
        clipped to it. A part that equals the current one is left alone, so that restoring the
        current state never takes the buffer's write lock (and so never waits for its readers).
    */
    void restoreAudioFileState (const juce::ValueTree& v);

    /** The one audio file. */
    MultiChannelAudioBuffer* getAudioFileSlot() const;

    /** The audio-file pool the module follows, or null when it has gone (or there was none). */
    AudioSampleBufferPool* getAudioFilePool() const noexcept        { return audioFilePool.get(); }

    /** A link has made the module share another module's audio file: the listener that
        follows the file moves to it and hears bufferWasLinked() for the content it now plays.
    */
    void dataObjectLinked (DataType t, int localIndex) override;

protected:
    /** Registers the module's listener with the file it plays, and with the file that a link
        later puts in its place. The module calls stopFollowingAudioFile() in its destructor,
        while the listener is whole.
    */
    void followAudioFile (MultiChannelAudioBuffer::Listener& listener);

    /** Unregisters the listener from the file it follows (none: nothing happens). */
    void stopFollowingAudioFile();

private:
    void poolEntryReloaded (PoolHelpers::Reference reference) override;

    juce::WeakReference<AudioSampleBufferPool> audioFilePool;

    // The listener of the module's own kind and the file it is registered with, which a link
    // replaces in the module's slot.
    MultiChannelAudioBuffer::Listener* fileListener = nullptr;
    juce::WeakReference<ComplexDataUIBase> followedFile;

    JUCE_DECLARE_NON_COPYABLE (AudioSampleProcessor)
};

} // namespace kobu
