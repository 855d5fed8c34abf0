#include "LiveRenderThread.h"

namespace quillmere::host
{

namespace
{
    juce::Array<int> getUsableSizes (juce::Array<int> sizes)
    {
        for (auto& s : sizes)
            s = juce::jmax (1, s);

        return sizes.isEmpty() ? juce::Array<int> { 512 } : sizes;
    }
}

LiveRenderThread::LiveRenderThread (juce::AudioProcessor& p, double rate, juce::Array<int> sizes)
    : juce::Thread ("quillmere-host audio"), plugin (p), sampleRate (rate), blockSizes (getUsableSizes (std::move (sizes)))
{
}

LiveRenderThread::~LiveRenderThread()
{
    stop();
}

void LiveRenderThread::start()
{
    startThread (juce::Thread::Priority::highest);
}

void LiveRenderThread::stop()
{
    signalThreadShouldExit();
    notify();

    // The thread watches its exit flag between blocks: it is waited for, never killed.
    stopThread (-1);
}

void LiveRenderThread::run()
{
    const auto channels = juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto largest = *std::max_element (blockSizes.begin(), blockSizes.end());
    juce::AudioBuffer<float> block (channels, largest);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    auto due = juce::Time::getMillisecondCounterHiRes();

    for (int next = 0; ! threadShouldExit(); next = (next + 1) % blockSizes.size())
    {
        const auto blockSize = blockSizes[next];
        const auto blockMilliseconds = 1000.0 * (double) blockSize / sampleRate;

        // The block's channels over the first samples of the buffer, made for the largest.
        juce::AudioBuffer<float> buffer (block.getArrayOfWritePointers(), channels, blockSize);
        buffer.clear();
        midi.clear();

        {
            const juce::ScopedLock sl (plugin.getCallbackLock());

            if (! plugin.isSuspended())
                plugin.processBlock (buffer, midi);
        }

        peak.store (juce::jmax (peak.load(), buffer.getMagnitude (0, buffer.getNumSamples())));
        numBlocks.fetch_add (1);

        // One block every block's duration; a late block does not make the next ones hurry.
        due = juce::jmax (due + blockMilliseconds, juce::Time::getMillisecondCounterHiRes() - blockMilliseconds);
        const auto wait = due - juce::Time::getMillisecondCounterHiRes();

        if (wait > 0.0)
            juce::Thread::wait ((int) std::ceil (wait));
    }
}

} // namespace quillmere::host
