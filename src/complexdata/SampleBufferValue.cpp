/*
 * Makes buffer values through an installed function pointer and reaches their samples through
 * SharedSampleBlock, so no concrete buffer class is needed here.
 */
#include "complexdata/SampleBufferValue.h"

#include <atomic>

namespace kobu
{

namespace
{
    // Constant-initialised, so a setMaker() call from another file's global initialiser is not
    // overwritten later.
    std::atomic<SampleBufferValue::Maker> maker { nullptr };
}

void SampleBufferValue::setMaker (Maker newMaker) noexcept
{
    maker.store (newMaker);
}

juce::var SampleBufferValue::make (int numSamples)
{
    auto* m = maker.load();
    return m != nullptr ? m (numSamples) : juce::var();
}

juce::var SampleBufferValue::referTo (float* samples, int numSamples, juce::ReferenceCountedObject* owner)
{
    if (samples == nullptr || numSamples <= 0)
        return {};

    // Size 0, because showSharedSamples() supplies the storage.
    auto value = make (0);

    if (auto* block = dynamic_cast<SharedSampleBlock*> (value.getObject()))
    {
        block->showSharedSamples (samples, numSamples, owner);
        return value;
    }

    return {};
}

float* SampleBufferValue::samplesOf (const juce::var& value, int& numSamples) noexcept
{
    numSamples = 0;

    if (auto* block = dynamic_cast<SharedSampleBlock*> (value.getObject()))
    {
        auto* samples = block->getSharedSamples();
        // A negative count becomes 0, so a null result and a count of 0 go together.
        numSamples = samples != nullptr ? juce::jmax (0, block->getNumSharedSamples()) : 0;
        return numSamples > 0 ? samples : nullptr;
    }

    return nullptr;
}

} // namespace kobu
