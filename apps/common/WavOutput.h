#pragma once

#include "OutputFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace kobu::tool
{

/** Writes audio as a WAV file of the run's outputs (OutputFiles): into the file's temporary
    file, which the run's commit moves into place. Fails, naming the file, when the WAV writer
    can't take the channels, rate or bits, or the data can't be written.
*/
inline juce::Result writeWav (OutputFiles& outputs, const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bitsPerSample)
{
    juce::File part;

    if (auto r = outputs.begin (file, part); r.failed())
        return r;

    auto stream = part.createOutputStream();

    if (stream == nullptr)
        return juce::Result::fail ("can't write '" + file.getFullPathName() + "'");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bitsPerSample, {}, 0));

    if (writer == nullptr)
        return juce::Result::fail ("can't write a WAV file of " + juce::String (audio.getNumChannels()) + " channels at " + juce::String (rate)
                                   + " Hz to '" + file.getFullPathName() + "'");

    stream.release();
    const auto written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    // The writer completes the header when it goes: only then is the file whole.
    writer.reset();

    if (! written || part.getSize() <= 44)
        return juce::Result::fail ("can't write '" + file.getFullPathName() + "'");

    return juce::Result::ok();
}

} // namespace kobu::tool
