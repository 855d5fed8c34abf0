#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/threading/ReadWriteSpinLock.h"
#include "complexdata/PlotterSink.h"

#include <atomic>

namespace kobu
{

/** A display that plots the values a modulator computes.

    The audio thread appends the control-rate values of each block with pushValues(); the
    plotter keeps the latest ones in a ring of fixed size, allocated when it is made, so pushing
    never allocates. A push that finds the ring being resized is dropped.
*/
class Plotter : public juce::Component,
                public PlotterSink
{
public:
    static constexpr int defaultNumValues = 4096;

    explicit Plotter (int numValuesToKeep = defaultNumValues);
    ~Plotter() override;

    /** Appends count values, starting at the start index of the values, under the read lock. */
    void pushValues (const float* values, int startIndex, int count) noexcept override;

    /** The number of values pushed since the plotter was made (or cleared). */
    int64_t getNumPushedValues() const noexcept         { return numPushed.load(); }

    /** The value pushed n values ago (0 = the latest). */
    float getValueBefore (int n) const noexcept;

    void clear();

    void paint (juce::Graphics& g) override;

private:
    mutable ReadWriteSpinLock lock;
    juce::HeapBlock<float> ring;
    int ringSize;
    std::atomic<int64_t> numPushed { 0 };

    JUCE_DECLARE_NON_COPYABLE (Plotter)
};

} // namespace kobu
