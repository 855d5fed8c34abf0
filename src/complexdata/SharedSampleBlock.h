#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A value object (a script's buffer) whose samples a data object can take as its own
    storage, so that both show the very same values.

    The data object moves the samples into a counted block of its own and points the object
    at that block (showSharedSamples()), keeping the block alive through the object; from then
    on a write through either is seen by the other, and neither can free memory that the other
    still shows. When the object already shows such a block (getSharedSampleOwner()), the data
    object takes that block as it is.
*/
class SharedSampleBlock
{
public:
    virtual ~SharedSampleBlock() = default;

    virtual int getNumSharedSamples() const noexcept = 0;
    virtual float* getSharedSamples() noexcept = 0;

    /** The counted object that owns the samples shown (null while the object owns them or
        shows memory that someone else keeps valid).
    */
    virtual juce::ReferenceCountedObject* getSharedSampleOwner() const noexcept = 0;

    /** True when the samples may be shared: the object owns them, or their owner is known. A
        view of memory that its owner may free at any time (an audio callback's channel) is
        copied instead.
    */
    virtual bool canShareSamples() const noexcept = 0;

    /** Shows the numSamples samples of the block from now on, keeping owner alive. */
    virtual void showSharedSamples (float* samples, int numSamples, juce::ReferenceCountedObject* owner) = 0;
};

} // namespace kobu
