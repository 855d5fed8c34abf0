#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/wrap/clone_manager.h"

namespace vantra::wrap
{

/** The processing of a row of clones: the first getNumActiveClones() clones of the data run,
    and the process type decides how they share the audio (CloneProcessType): in place one
    after the other (Serial), each on a silent buffer whose output is added to the block
    (Parallel), or each on a copy of the input, the sum of their outputs replacing the block
    (Copy). With P = Dynamic the type is set at run time (setProcessType()).

    Parallel and Copy run for 1, 2, 3, 4, 6, 8 or 16 channels (one loop per count); other
    counts, and blocks larger than the buffers, pass unchanged with no clone run.

    Data gives the clones: getTotalNumClones(), processClone (i, ProcessData&),
    handleEventOfClone (i, event) and resetClone (i).

    Threads: the buffers are replaced under the write side of the clone lock (updateBuffers());
    process(), handleKobuEvent() and reset() try its read side once and skip the call while
    another thread holds it, so they never wait. Processing never allocates.
*/
template <typename Data, CloneProcessType P>
class clone_base : public clone_manager
{
public:
    template <typename... Args>
    explicit clone_base (Args&&... args) : data (std::forward<Args> (args)...) {}

    ~clone_base() override
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (cloneLock);
        workBuffer.free();
        inputCopyBuffer.free();
    }

    int getTotalNumClones() const override                  { return data.getTotalNumClones(); }

    /** The smaller of the number of active clones and the clones that exist. */
    int getNumActiveClones() const noexcept                 { return juce::jmin (getNumClones(), data.getTotalNumClones()); }

    /** Sets the number of active clones (told to the listeners when it changes). */
    void setNumClones (int newNumClones)                    { setNumActiveClones (newNumClones); }

    CloneProcessType getProcessType() const noexcept
    {
        if constexpr (P == CloneProcessType::Dynamic)
            return (CloneProcessType) processType.load();
        else
            return P;
    }

    /** The type of the dynamic base; true when it changed. */
    bool setProcessType (int newType) noexcept
    {
        return processType.exchange (newType) != newType;
    }

    /** Stores the specs the buffers are sized for. */
    void setPreparedSpecs (PrepareSpecs specs) noexcept      { preparedSpecs = specs; }
    const PrepareSpecs& getPreparedSpecs() const noexcept   { return preparedSpecs; }

    /** Makes the buffers the type needs for the prepared specs (the work buffer for Parallel
        and Copy, the input copy for Copy), under the write side of the clone lock.
    */
    void updateBuffers()
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (cloneLock);

        workBuffer.free();
        inputCopyBuffer.free();
        workSize = inputCopySize = 0;

        const auto type = getProcessType();
        const int size = juce::jmax (0, preparedSpecs.numChannels) * juce::jmax (0, preparedSpecs.blockSize);

        if (size > 0 && (type == CloneProcessType::Parallel || type == CloneProcessType::Copy))
        {
            workBuffer.calloc ((size_t) size);
            workSize = size;

            if (type == CloneProcessType::Copy)
            {
                inputCopyBuffer.calloc ((size_t) size);
                inputCopySize = size;
            }
        }
    }

    int getWorkBufferSize() const noexcept                  { return workSize; }
    int getInputCopyBufferSize() const noexcept             { return inputCopySize; }

    //==============================================================================
    void process (ProcessData& d)
    {
        // Only the rendering thread reads the clones (here, in events and in resets), so one
        // attempt fails only while the buffers are replaced.
        const ReadWriteSpinLock::ScopedTryReadLock sl (cloneLock);

        if (! sl.isLocked())
            return;

        switch (getProcessType())
        {
            case CloneProcessType::Serial:
                for (int i = 0; i < getNumActiveClones(); ++i)
                    data.processClone (i, d);
                break;

            case CloneProcessType::Parallel:
            case CloneProcessType::Copy:
                switch (d.numChannels)
                {
                    case 1:  processSplit<1> (d); break;
                    case 2:  processSplit<2> (d); break;
                    case 3:  processSplit<3> (d); break;
                    case 4:  processSplit<4> (d); break;
                    case 6:  processSplit<6> (d); break;
                    case 8:  processSplit<8> (d); break;
                    case 16: processSplit<16> (d); break;
                    default: break;
                }
                break;

            case CloneProcessType::Dynamic:
            default:
                break;
        }
    }

    template <typename Event>
    void handleKobuEvent (Event& e)
    {
        const ReadWriteSpinLock::ScopedTryReadLock sl (cloneLock);

        if (sl.isLocked())
            for (int i = 0; i < getNumActiveClones(); ++i)
                data.handleEventOfClone (i, e);
    }

    void reset()
    {
        const ReadWriteSpinLock::ScopedTryReadLock sl (cloneLock);

        if (sl.isLocked())
            for (int i = 0; i < getNumActiveClones(); ++i)
                data.resetClone (i);
    }

    Data data;

private:
    template <int K>
    void processSplit (ProcessData& d)
    {
        const int s = d.numSamples;
        const bool copy = getProcessType() == CloneProcessType::Copy;

        if (K * s > workSize || (copy && K * s > inputCopySize))
            return;

        if (copy)
        {
            for (int k = 0; k < K; ++k)
            {
                juce::FloatVectorOperations::copy (inputCopyBuffer + k * s, d.channels[k], s);
                juce::FloatVectorOperations::clear (d.channels[k], s);
            }
        }

        float* channels[K];

        for (int k = 0; k < K; ++k)
            channels[k] = workBuffer + k * s;

        auto cd = d.withChannels (channels, K);

        for (int i = 0; i < getNumActiveClones(); ++i)
        {
            if (copy)
                juce::FloatVectorOperations::copy (workBuffer.get(), inputCopyBuffer.get(), K * s);
            else
                juce::FloatVectorOperations::clear (workBuffer.get(), K * s);

            data.processClone (i, cd);

            for (int k = 0; k < K; ++k)
                juce::FloatVectorOperations::add (d.channels[k], channels[k], s);
        }
    }

    PrepareSpecs preparedSpecs;
    juce::HeapBlock<float> workBuffer, inputCopyBuffer;
    int workSize = 0, inputCopySize = 0;
    std::atomic<int> processType { (int) CloneProcessType::Copy };
};

} // namespace vantra::wrap
