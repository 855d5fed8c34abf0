/*
 * Plays timed MIDI through a plug-in without an audio device and gathers the output in one buffer.
 * The static methods supply a sequence in seconds, which render() turns into sample offsets.
 * render() moves one sample position from zero to the end: each block takes the events due before
 * its end, runs bypassed or not, and is copied out at that position.
 */
#include "OfflineSession.h"

namespace quillmere::host
{

OfflineSession::OfflineSession (juce::AudioPluginInstance& p, Options o)
    : plugin (p), options (std::move (o))
{
    // An empty list would leave render() without a largest block and make it divide by zero when
    // it picks the next size.
    if (options.blockSizes.isEmpty())
        options.blockSizes.add (512);
}

juce::MidiMessageSequence OfflineSession::createDemoPhrase()
{
    juce::MidiMessageSequence sequence;
    const int notes[] = { 60, 64, 67, 72, 67, 64, 60 };
    double time = 0.0;

    for (auto note : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), time);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note), time + 0.4);
        time += 0.25;
    }

    sequence.updateMatchedPairs();
    return sequence;
}

juce::Result OfflineSession::readMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence)
{
    juce::FileInputStream input (file);

    if (input.failedToOpen())
        return juce::Result::fail ("can't read the MIDI file '" + file.getFullPathName() + "'");

    juce::MidiFile midi;

    if (! midi.readFrom (input))
        return juce::Result::fail ("Not a MIDI file: " + file.getFullPathName());

    midi.convertTimestampTicksToSeconds();
    // Cleared only after both checks have passed, so a failed read leaves the caller's sequence as
    // it was.
    sequence.clear();

    for (int t = 0; t < midi.getNumTracks(); ++t)
        sequence.addSequence (*midi.getTrack (t), 0.0);

    sequence.updateMatchedPairs();
    return juce::Result::ok();
}

juce::AudioBuffer<float> OfflineSession::render (const juce::MidiMessageSequence& sequence)
{
    const auto rate = options.sampleRate;
    // The plug-in is prepared once for the whole run, so it must be told the largest block that
    // will come.
    const int maxBlock = *std::max_element (options.blockSizes.begin(), options.blockSizes.end());

    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails (rate, maxBlock);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (rate, maxBlock);

    // The plug-in reads its input and writes its output in the same buffer, which therefore needs
    // the larger channel count.
    const auto totalChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto outputChannels = plugin.getTotalNumOutputChannels();
    const auto lengthSeconds = (sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0) + options.tailSeconds;
    const auto totalSamples = (int) std::ceil (lengthSeconds * rate);

    juce::AudioBuffer<float> output (juce::jmax (1, outputChannels), totalSamples);
    output.clear();

    juce::AudioBuffer<float> block (juce::jmax (1, totalChannels), maxBlock);
    juce::MidiBuffer midi;

    int position = 0, eventIndex = 0, blockIndex = 0;
    auto* bypassParameter = plugin.getBypassParameter();
    bool bypassed = false;

    while (position < totalSamples)
    {
        const auto blockSize = juce::jmin (options.blockSizes[blockIndex++ % options.blockSizes.size()], totalSamples - position);

        midi.clear();

        while (eventIndex < sequence.getNumEvents())
        {
            auto& message = sequence.getEventPointer (eventIndex)->message;
            auto samplePosition = juce::roundToInt (message.getTimeStamp() * rate);

            // An event past this block keeps its index and waits for a later one. At 48000 Hz with
            // blocks of 512, an event at 0.25 s is sample 12000: it goes into the block that
            // starts at 11776, at offset 224.
            if (samplePosition >= position + blockSize)
                break;

            if (! message.isMetaEvent())
                midi.addEvent (message, juce::jmax (0, samplePosition - position));

            ++eventIndex;
        }

        // The last argument keeps the memory allocated for the largest block, so changing sizes
        // between blocks allocates nothing.
        block.setSize (block.getNumChannels(), blockSize, false, false, true);
        block.clear();

        // A host's bypass button sets the plug-in's bypass parameter, where it has one, and
        // renders through processBlockBypassed. JUCE's VST3 hosting sets the parameter itself
        // there; its LV2 hosting only renders the block, with the plug-in's "enabled" port
        // as it was, so the plug-in would never know.
        const auto bypassThisBlock = options.bypassSeconds.contains ((double) position / rate);

        // Set only when the bypass state changes, so the parameter is otherwise left alone.
        if (bypassParameter != nullptr && bypassThisBlock != bypassed)
            bypassParameter->setValueNotifyingHost (bypassThisBlock ? 1.0f : 0.0f);

        bypassed = bypassThisBlock;

        if (bypassThisBlock)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);

        for (int ch = 0; ch < outputChannels; ++ch)
            output.copyFrom (ch, position, block, ch, 0, blockSize);

        position += blockSize;
    }

    plugin.releaseResources();
    return output;
}

} // namespace quillmere::host
