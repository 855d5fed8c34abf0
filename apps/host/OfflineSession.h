#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillmere::host
{

/** Plays a MIDI sequence through a plug-in instance block by block and collects the output. */
class OfflineSession
{
public:
    struct Options
    {
        double sampleRate = 48000.0;
        juce::Array<int> blockSizes { 512 }; ///< used in turn, repeating
        double tailSeconds = 1.0;

        /** A time range in seconds during which the host bypasses the plug-in: every block
            that starts inside it goes through processBlockBypassed (empty: never).
        */
        juce::Range<double> bypassSeconds;
    };

    OfflineSession (juce::AudioPluginInstance& plugin, Options options);

    /** A short phrase of notes that the host plays when no MIDI file is given. */
    static juce::MidiMessageSequence createDemoPhrase();

    /** Reads the first track of notes of a MIDI file, with time stamps in seconds. */
    static juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& sequence);

    /** Renders the sequence and the tail; returns the output channels. */
    juce::AudioBuffer<float> render (const juce::MidiMessageSequence& sequence);

private:
    juce::AudioPluginInstance& plugin;
    Options options;
};

} // namespace quillmere::host
