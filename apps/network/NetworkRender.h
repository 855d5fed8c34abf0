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
    /** The largest block size rendered: the largest host block. */
    static constexpr int maxBlockSize = 8192;

    /** The highest sample rate rendered (the networks allocate their delay lines and buffers
        by the rate).
    */
    static constexpr double maxSampleRate = 768000.0;

    /** The most values (samples of all channels, input and tail) one render holds: 1 GB of
        floats.
    */
    static constexpr juce::int64 maxRenderedValues = (juce::int64) 1 << 28;

    struct Settings
    {
        juce::String networkId;
        double sampleRate = 48000.0;

        /** The host block sizes, used in turn (one entry: every block has that size). */
        juce::Array<int> blockSizes { 512 };

        /** Seconds of silence rendered after the input. */
        double tailSeconds = 1.0;

        /** Parameter values by name, set in this order (after the defaults) before the network
            is prepared and reset, as an effect slot takes the start values it is loaded with.
        */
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
        unknown network or parameter, a value outside the parameter's range, settings that
        checkSettings() refuses, a render larger than maxRenderedValues, or a network that
        refuses to be prepared or whose buffers cannot be made.
    */
    static juce::Result render (const Settings& settings, const juce::AudioBuffer<float>& input, Result& result);

    /** Fails, naming what is allowed, for a rate that is not positive or above maxSampleRate,
        a block size outside 1 to maxBlockSize, a tail below 0 or an input without channels.
    */
    static juce::Result checkSettings (const Settings& settings, const juce::AudioBuffer<float>& input);

    /** Fails when the render of the input and the tail on numChannels channels would hold more
        than maxRenderedValues values.
    */
    static juce::Result checkRenderSize (const Settings& settings, const juce::AudioBuffer<float>& input, int numChannels);

    /** Renders the input (and the tail) through a processing function in the block sizes of
        the settings, on numChannels channels (the input spread over them), timing each block,
        and measures the output (peak, rms, NaN count). Fails as checkRenderSize() does, and
        when the output buffer cannot be made. betweenBlocks, when given, runs after each block,
        outside its timing (the work that the product's message thread does meanwhile).
    */
    static juce::Result renderInBlocks (const Settings& settings, const juce::AudioBuffer<float>& input, int numChannels,
                                        Result& result, const std::function<void (vantra::ProcessData&)>& process,
                                        const std::function<void()>& betweenBlocks = {});

    /** The result as one line of JSON: network, rate, inputRate (the rate of the input file,
        when it is given), block, peak, rms, nan (the count of samples that are not finite
        numbers), usPerBlock.
    */
    static juce::String toJson (const Settings& settings, const Result& result, double inputRate = 0.0);
};

} // namespace quillmere::network
