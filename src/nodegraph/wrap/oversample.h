#pragma once

#include "update/ReadWriteSpinLock.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace vantra::wrap
{

/** The shared part of the oversampling wrappers (it has no virtual operation but its
    destructor).
*/
struct oversample_base
{
    virtual ~oversample_base() = default;
};

/** Runs the wrapped object at a multiple of the sample rate: each block is upsampled by the
    factor (juce::dsp::Oversampling<float>, a cascade of half-band 2x stages, polyphase IIR or
    equiripple FIR), processed by the object as one longer block, and downsampled back into the
    block it came from. The factor is fixed (2, 4, 8, 16) or, for F = -1, set at run time (1,
    2, 4, 8, 16; 1 is JUCE's pass-through stage).

    prepare() builds the oversampler for the block size and channel count (the object is
    prepared by its owner, with the multiplied specs); a new factor or filter design takes
    effect when the oversampler is built again (rebuild()). A block longer than prepared is
    processed in slices of the prepared length; a block with more channels than prepared passes
    unprocessed. The oversampler's latency is neither reported
    nor compensated.

    Threads: the oversampler is replaced under the write side of the wrapper's lock (prepare(),
    rebuild()); process() and reset() try its read side once and skip the
    call while another thread writes, so they never wait. Processing never allocates.
*/
template <int F, typename T>
class oversample : public oversample_base
{
public:
    /** JUCE's filter codes. */
    enum FilterType
    {
        equirippleFIR = (int) juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
        polyphaseIIR = (int) juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR
    };

    oversample() = default;
    ~oversample() override = default;

    //==============================================================================
    /** Stores the specs and builds a new oversampler for them (none for a block size of 0).
        In a polyphonic network it throws error 15 and keeps the previous oversampler.
    */
    void prepare (PrepareSpecs specs, bool isPolyphonic)
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (lock);

        lastSpecs = specs;

        if (isPolyphonic)
            Error::throwError (Error::MonoOnlyNode, 0, 0);

        blockSize = specs.blockSize;
        numChannels = juce::jlimit (0, (int) ProcessData::maxChannels, specs.numChannels);

        if (blockSize > 0 && numChannels > 0)
        {
            auto newOversampler = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) numChannels,
                                                                                   (size_t) getNumStages(),
                                                                                   (typename juce::dsp::Oversampling<float>::FilterType) filterType.load(),
                                                                                   false);
            newOversampler->initProcessing ((size_t) blockSize);
            oversampler = std::move (newOversampler);
        }
    }

    /** Stores a filter design (an equirippleFIR or polyphaseIIR code) for the next
        oversampler; true when it differs from the one stored.
    */
    bool setFilterType (int newType)
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (lock);
        return filterType.exchange (newType) != newType;
    }

    /** Stores the factor of the variable wrapper for the next oversampler: 2 to the power of
        the exponent (0 ... 4).
    */
    void setFactor (int exponent)
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (lock);
        factor.store (1 << juce::jlimit (0, 4, exponent));
    }

    /** Builds the oversampler again with the last specs, when they are valid. */
    void rebuild (bool isPolyphonic)
    {
        if (hasValidSpecs())
            prepare (lastSpecs, isPolyphonic);
    }

    //==============================================================================
    /** Upsamples, lets the object process the longer block and downsamples; without an
        oversampler (never prepared), or while another thread writes, the block passes and the
        object does not run (only the rendering thread reads the lock, so a single attempt
        fails only for a writer).
    */
    void process (ProcessData& data)
    {
        const ReadWriteSpinLock::ScopedTryReadLock sl (lock);

        if (! sl.isLocked() || oversampler == nullptr || data.numChannels > numChannels || data.numChannels < 1)
            return;

        data.forEachSlice (blockSize, [this] (ProcessData& d) { processSlice (d); });
    }

    /** Resets the oversampler's filters and the object (skipped while another thread writes). */
    void reset()
    {
        const ReadWriteSpinLock::ScopedTryReadLock sl (lock);

        if (! sl.isLocked())
            return;

        if (oversampler != nullptr)
            oversampler->reset();

        obj.reset();
    }

    //==============================================================================
    int getFactor() const noexcept                          { return factor.load(); }
    int getFilterType() const noexcept                      { return filterType.load(); }
    bool hasOversampler() const noexcept                    { return oversampler != nullptr; }
    const PrepareSpecs& getLastSpecs() const noexcept       { return lastSpecs; }

    /** The processing latency of the filters in samples (not compensated). */
    float getLatencyInSamples() const                       { return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f; }

    T obj;

private:
    int getNumStages() const noexcept
    {
        int stages = 0;

        for (int f = factor.load(); f > 1; f /= 2)
            ++stages;

        return stages;
    }

    bool hasValidSpecs() const noexcept
    {
        return lastSpecs.numChannels > 0 && lastSpecs.sampleRate > 0.0 && lastSpecs.blockSize > 0;
    }

    void processSlice (ProcessData& d)
    {
        juce::dsp::AudioBlock<float> block (d.channels, (size_t) d.numChannels, (size_t) d.numSamples);
        auto up = oversampler->processSamplesUp (block);

        float* channels[ProcessData::maxChannels];

        for (int c = 0; c < d.numChannels; ++c)
            channels[c] = up.getChannelPointer ((size_t) c);

        auto od = d.withChannels (channels, d.numChannels);
        od.numSamples = (int) up.getNumSamples();
        obj.process (od);

        oversampler->processSamplesDown (block);
    }

    PrepareSpecs lastSpecs;
    ReadWriteSpinLock lock;
    std::atomic<int> factor { F > 0 ? F : 1 };
    int blockSize = 0;
    int numChannels = 0;
    std::atomic<int> filterType { (int) equirippleFIR };
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
};

} // namespace vantra::wrap
