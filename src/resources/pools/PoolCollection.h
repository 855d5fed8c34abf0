#pragma once

#include "resources/pools/SharedPool.h"

#include <array>

namespace kobu
{

/**
    The pools of one file handler (the project's or an expansion's), one per resource kind
    that has a pool, indexed by directory type: audio files (0), images (1, sharing decoded
    images across the process), sample maps (2), MIDI files (3) and, when expansions are
    enabled, texts (10), and the sampler's sound pool of sample files (5).

    The collection is built and deleted with its handler; its pools never change in between.
*/
class PoolCollection : public ControlledObject
{
public:
    PoolCollection (MainController* mc, FileHandlerBase* parentHandler);
    ~PoolCollection() override;

    /** The pool of a directory type; null for a type without a pool. */
    PoolBase* getPoolBase (FileHandlerBase::DirectoryType type) const noexcept;

    /** The pool of a data type; null when the collection has none. */
    template <typename DataType>
    SharedPoolBase<DataType>* getPool() const noexcept
    {
        return dynamic_cast<SharedPoolBase<DataType>*> (getPoolBase (SharedPoolBase<DataType>::getDirectoryType()));
    }

    AudioSampleBufferPool& getAudioSampleBufferPool() const     { return *getPool<juce::AudioSampleBuffer>(); }
    ImagePool& getImagePool() const                             { return *getPool<juce::Image>(); }
    SampleMapPool& getSampleMapPool() const                     { return *getPool<juce::ValueTree>(); }
    MidiFilePool& getMidiFilePool() const                       { return *getPool<SharedFileReference<juce::MidiFile>>(); }

    /** The text pool; null when expansions were not enabled when the collection was built. */
    AdditionalDataPool* getAdditionalDataPool() const           { return getPool<SharedFileReference<juce::String>>(); }

    FileHandlerBase* getParentHandler() const noexcept          { return parentHandler; }

private:
    std::array<PoolBase*, FileHandlerBase::numSubDirectoryTypes> dataPools {};
    FileHandlerBase* parentHandler = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolCollection)
    JUCE_DECLARE_NON_COPYABLE (PoolCollection)
};

//==============================================================================
/** The creation of the sampler's sound pool. It is defined beside the sampler
    (modules/sampler/ModulatorSamplerSoundPool.cpp), so that the collection fills its samples
    slot without including the sampler.
*/
namespace SamplerSoundPoolCreation
{
    /** A new sound pool for the file handler; the caller owns it. */
    PoolBase* createSoundPool (MainController* mc, FileHandlerBase* handler);
}

} // namespace kobu
