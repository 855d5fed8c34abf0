#include "LiveRenderThread.h"

namespace quillmere::host
{

LiveRenderThread::LiveRenderThread (juce::AudioPluginInstance& p, double rate, int size)
    : juce::Thread ("quillmere-host audio"), plugin (p), sampleRate (rate), blockSize (juce::jmax (1, size))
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
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const auto blockMilliseconds = 1000.0 * (double) blockSize / sampleRate;
    auto due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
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
