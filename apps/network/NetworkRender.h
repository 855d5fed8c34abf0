#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace vantra { struct ProcessData; }

namespace quillmere::network
{

/** Renders audio through one of the product's compiled networks, loaded by its id from the
    static factory into an opaque node as the effect slots load it.

    @code
    NetworkRender::Settings s;
    s.networkId = "Reverb";
    s.parameters.add ({ "Mix", 0.5 });

    NetworkRender::Result r;
    auto ok = NetworkRender::render (s, input, r);    // r.output, r.peak, r.nanCount ...
    @endcode
*/
struct NetworkRender
{
    struct Settings
    {
        juce::String networkId;
        double sampleRate = 48000.0;

        /** The host block sizes, used in turn (one entry: every block has that size). */
        juce::Array<int> blockSizes { 512 };

        /** Seconds of silence rendered after the input. */
        double tailSeconds = 1.0;

        /** Parameter values by name, set in this order before rendering. */
        juce::Array<std::pair<juce::String, double>> parameters;
    };

    struct Result
    {
        juce::AudioBuffer<float> output;
        float peak = 0.0f;
        double rms = 0.0;
        int nanCount = 0;
        double microsecondsPerBlock = 0.0;
        int numBlocks = 0;
    };

    /** The ids of the product's networks, in factory order. */
    static juce::StringArray getNetworkIds();

    /** The parameter names of a network (empty for an unknown id). */
    static juce::StringArray getParameterNames (const juce::String& networkId);

    /** Renders the input (a mono input feeds every channel of the network; a wider one is
        spread over the network's channels in turn). Fails, naming the valid choices, for an
        unknown network or parameter, a value outside the parameter's range, a rate or block
        size that is not positive, or a network that refuses to be prepared.
    */
    static juce::Result render (const Settings& settings, const juce::AudioBuffer<float>& input, Result& result);

    /** Fails, naming what is allowed, for a rate or block size that is not positive, a tail
        below 0 or an input without channels.
    */
    static juce::Result checkSettings (const Settings& settings, const juce::AudioBuffer<float>& input);

    /** Renders the input (and the tail) through a processing function in the block sizes of
        the settings, on numChannels channels (the input spread over them), timing each block,
        and measures the output (peak, rms, NaN count).
    */
    static void renderInBlocks (const Settings& settings, const juce::AudioBuffer<float>& input, int numChannels,
                                Result& result, const std::function<void (vantra::ProcessData&)>& process);

    /** The result as one line of JSON: network, rate, block, peak, rms, nan (the count of
        samples that are not finite numbers), usPerBlock.
    */
    static juce::String toJson (const Settings& settings, const Result& result);
};

} // namespace quillmere::network
