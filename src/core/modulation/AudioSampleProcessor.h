#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "resources/pools/SharedPool.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class MultiChannelAudioBuffer;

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

private:
    void poolEntryReloaded (PoolHelpers::Reference reference) override;

    juce::WeakReference<AudioSampleBufferPool> audioFilePool;

    JUCE_DECLARE_NON_COPYABLE (AudioSampleProcessor)
};

} // namespace kobu
