#pragma once

#include "frontend/controller/ControlledObject.h"
#include "resources/handlers/FileHandlerBase.h"
#include "complexdata/MultiChannelAudioBuffer.h"

namespace kobu
{

/**
    Loads the audio files of audio-file data objects (of modules, compiled-network hosts and
    nodes) from the audio-file pool of the right file handler: the expansion that a
    "{EXP::Name}" reference names, else the project.

    Entries are loaded with weak caching, so data objects that show the same file share one
    pool entry while any of them holds it. The loop points of the file (when its loop is
    enabled) and its sample rate travel with the data.
*/
class PooledAudioFileDataProvider : public MultiChannelAudioBuffer::DataProvider,
                                    public ControlledObject
{
public:
    explicit PooledAudioFileDataProvider (MainController* mc);
    ~PooledAudioFileDataProvider() override;

    /** The buffer, rate and loop range of the reference; ok false for an empty text or a
        reference that the pool cannot load.
    */
    MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& referenceText) override;

    /** The file that the text names as an audio-file reference; empty for an empty text. */
    juce::File parseFileReference (const juce::String& referenceText) const override;

    /** Where a file browser for the data object opens: the folder set with
        setRootDirectory() while it exists, else the audio-files folder of the handler of the
        last load (or of the current expansion, or the project).
    */
    juce::File getRootDirectory() override;
    void setRootDirectory (const juce::File& folder)        { customDefaultFolder = folder; }

private:
    FileHandlerBase* getHandlerForReference (const juce::String& referenceText) const;

    juce::File customDefaultFolder;
    FileHandlerBase* lastUsedPool = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PooledAudioFileDataProvider)
};

} // namespace kobu
