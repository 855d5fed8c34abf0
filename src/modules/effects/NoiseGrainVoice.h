#pragma once

#include "modules/effects/NoiseGrain.h"

namespace kobu
{

/** What the noise grain player keeps for one voice: its grain slots and where it is in its
    grain periods.

    `time` counts the voice's running time in samples of the audio file and runs on from note to
    note; a note start frees the grains, forgets the last grain period and table index (so
    that the next span starts a grain) and takes over the player's "WhiteNoise" as `jitter`.
    Audio thread only, but for the rebuild of the grain table, which frees the grains with the
    voices suspended.
*/
struct NoiseGrainVoice
{
    static constexpr int numGrains = 8;

    NoiseGrain grains[numGrains];
    double spacing = 0.0;           ///< samples of voice time between two grain starts
    double time = 0.0;
    int lastTableIndex = -1;        ///< the table index of the last grain started
    int lastGrainNumber = -1;       ///< the number of the last grain period
    double jitter = 0.0;            ///< the read jitter of the grains, "WhiteNoise" at the note start
};

} // namespace kobu
