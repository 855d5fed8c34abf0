#pragma once

// Files, sounds and a rendering loop for the tests of the streaming voice.

#include "streaming/loader/StreamingSamplerVoice.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kobu::test::voiceTest
{

constexpr double voiceRate = 48000.0;

inline float voiceValue (int i)
{
    return (float) ((i % 30011) - 15000) / 32768.0f;
}

/** A mono 16-bit WAV of `length` samples of voiceValue() at 48 kHz. */
inline juce::File writeVoiceWav (const TemporaryFolder& folder, const juce::String& name, int length)
{
    auto file = folder.getChildFile (name);
    juce::WavAudioFormat wav;
    file.deleteFile();   // an output stream appends to a file that exists
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), voiceRate, 1, 16, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "no writer for " << name;
        return file;
    }

    stream.release();
    juce::AudioBuffer<float> chunk (1, 65536);

    for (int start = 0; start < length; start += chunk.getNumSamples())
    {
        const int n = std::min (chunk.getNumSamples(), length - start);

        for (int i = 0; i < n; ++i)
            chunk.setSample (0, i, voiceValue (start + i));

        writer->writeFromAudioSampleBuffer (chunk, 0, n);
    }

    return file;
}

/** A 16-bit WAV of `length` samples of a sine at 48 kHz, on every channel. */
inline juce::File writeSineWav (const TemporaryFolder& folder, const juce::String& name, int length,
                                double frequency, float amplitude, int numChannels)
{
    auto file = folder.getChildFile (name);
    juce::WavAudioFormat wav;
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), voiceRate, (unsigned int) numChannels, 16, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "no writer for " << name;
        return file;
    }

    stream.release();
    juce::AudioBuffer<float> buffer (numChannels, length);

    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / voiceRate));

    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

/** A voice with its work buffers, prepared for blocks of up to blockSize samples. */
struct VoiceRig
{
    VoiceRig (SampleThreadPool* pool, int maxBlockSize)
        : voice (pool),
          work (true, 2, StreamingSamplerVoice::getWorkBufferSize (maxBlockSize)),
          conversion (2, StreamingSamplerVoice::getWorkBufferSize (maxBlockSize)),
          stretch (2, StreamingSamplerVoice::getStretchBufferSize (maxBlockSize)),
          output (2, maxBlockSize)
    {
        voice.setCurrentPlaybackSampleRate (voiceRate);
        voice.setWorkBuffers (&work, &conversion);
        voice.setStretchBuffer (&stretch);
        voice.getLoader().setMinimumBufferSize (8 * maxBlockSize);
    }

    void start (StreamingSamplerSound* sound, double pitch)
    {
        voice.setUptimeDelta (pitch);
        voice.startNote (60, 1.0f, sound, 8192);
    }

    /** Renders one block at the voice's pitch; the output is filled with a marker first. */
    void render (int numSamples)
    {
        output.setSize (2, numSamples, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (output.getWritePointer (ch), 9.0f, numSamples);

        voice.setBlockAdvance (voice.getUptimeDelta() * numSamples);
        voice.renderNextBlock (output, 0, numSamples);
    }

    StreamingSamplerVoice voice;
    mavo::MavoSampleBuffer work;
    juce::AudioBuffer<float> conversion;
    juce::AudioBuffer<float> stretch;
    juce::AudioBuffer<float> output;
};

} // namespace kobu::test::voiceTest
