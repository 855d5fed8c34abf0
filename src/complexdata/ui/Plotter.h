#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/threading/ReadWriteSpinLock.h"
#include "frontend/controller/threading/RealtimeContext.h"
#include "complexdata/PlotterSink.h"

#include <atomic>
#include <vector>

namespace kobu
{

/** A display that plots the values a modulator computes.

    The audio thread appends the control-rate values of each block with pushValues(); the
    plotter keeps the latest ones in a ring of fixed size, allocated when it is made, so pushing
    never allocates. The writer claims the ring alone (one attempt at the write side of the
    lock): a push that finds the ring being read (painted, looked at) or cleared is dropped,
    and a reader never sees a half-written block. Painting copies the ring under one read and
    draws the copy.
*/
class Plotter : public juce::Component,
                public PlotterSink
{
public:
    static constexpr int defaultNumValues = 4096;

    explicit Plotter (int numValuesToKeep = defaultNumValues);
    ~Plotter() override;

    /** Appends count values, starting at the start index of the values, when the ring can be
        claimed at the first attempt; otherwise the block is dropped. No wait, no allocation.
    */
    void pushValues (const float* values, int startIndex, int count) noexcept KOBU_NONBLOCKING override;

    /** The number of values pushed since the plotter was made (or cleared). */
    int64_t getNumPushedValues() const noexcept         { return numPushed.load(); }

    /** The value pushed n values ago (0 = the latest). */
    float getValueBefore (int n) const noexcept;

    /** The latest values, oldest first, into the array (at most its size and the ring's);
        returns how many were written. One read of the ring.
    */
    int copyLatestValues (float* destination, int maxNumValues) const noexcept;

    void clear();

    void paint (juce::Graphics& g) override;

private:
    mutable ReadWriteSpinLock lock;
    juce::HeapBlock<float> ring;
    int ringSize;
    std::atomic<int64_t> numPushed { 0 };
    std::vector<float> paintScratch;

    JUCE_DECLARE_NON_COPYABLE (Plotter)
};

} // namespace kobu
