#pragma once

#include "complexdata/ExternalData.h"

namespace vantra::file_analysers
{

/** The measurements the file analyser makes of the data it is given, one class per mode; a
    compiled network uses one of them as the analyser's mode, the run-time mode (dynamic)
    picks one by the node's "Mode". Each returns 0 for data it cannot measure.
*/

/** The sample pointers of a data block: one per channel for audio files and display
    buffers, the data itself as one channel for tables and slider packs, none for filters.
*/
struct Channels
{
    explicit Channels (const brel::ExternalData& d) noexcept;

    int numChannels = 0;
    const float* const* channels = nullptr;
    const float* single = nullptr;

    const float* operator[] (int i) const noexcept  { return channels != nullptr ? channels[i] : single; }
};

/** The largest magnitude of any sample of any channel (linear). */
struct peak
{
    static double getValue (const brel::ExternalData& d);
};

/** The pitch in Hz of the first channel (kobu::PitchDetector::trackPitch). */
struct pitch
{
    static double getValue (const brel::ExternalData& d);
};

/** The length in milliseconds at the data's sample rate (0 without a rate). */
struct milliseconds
{
    static double getValue (const brel::ExternalData& d);
};

} // namespace vantra::file_analysers
