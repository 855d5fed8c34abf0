/*
 * Reduces a data block to one number, where peak and pitch read samples through a Channels view
 * that points into the block without copying, and milliseconds uses the length and rate alone.
 */
#include "nodegraph/control/file_analysers/modes.h"

#include "nodegraph/control/file_analysers/PitchDetector.h"

namespace vantra::file_analysers
{

Channels::Channels (const brel::ExternalData& d) noexcept
{
    using DataType = brel::ExternalData::DataType;

    // Zero channels remain, so peak returns 0 and pitch leaves before touching c[0].
    if (d.data == nullptr)
        return;

    switch (d.dataType)
    {
        case DataType::AudioFile:
        case DataType::DisplayBuffer:
            numChannels = d.numChannels;
            channels = static_cast<const float* const*> (d.data);
            break;
        case DataType::Table:
        case DataType::SliderPack:
            numChannels = 1;
            // The data is the samples themselves, so channels stays null and operator[] falls back
            // to this pointer.
            single = static_cast<const float*> (d.data);
            break;
        default:
            break;
    }
}

double peak::getValue (const brel::ExternalData& d)
{
    const Channels c (d);
    float magnitude = 0.0f;

    for (int i = 0; i < c.numChannels; ++i)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (c[i], d.numSamples);
        // A range of -0.8 to 0.5 gives 0.8.
        magnitude = juce::jmax (magnitude, std::abs (range.getStart()), std::abs (range.getEnd()));
    }

    return (double) magnitude;
}

double pitch::getValue (const brel::ExternalData& d)
{
    const Channels c (d);

    if (c.numChannels == 0)
        return 0.0;

    return kobu::PitchDetector::trackPitch (c[0], d.numSamples, d.sampleRate);
}

double milliseconds::getValue (const brel::ExternalData& d)
{
    return d.sampleRate > 0.0 ? (double) d.numSamples * 1000.0 / d.sampleRate : 0.0;
}

} // namespace vantra::file_analysers
