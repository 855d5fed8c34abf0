#pragma once

namespace kobu
{

/** Adds a voice's span into its synth's buffer: both channels, sample by sample.

    Every sounding voice adds each span it renders, so the loop runs hundreds of times a block.
    It has a plain form and forms for 256-bit and 512-bit vectors (the last with masked loads
    and stores for a span's last few samples, so that no span is too short for a vector); each
    form makes the same single additions, so all of them give the same sums bit for bit, and
    the level only says how fast. getBestLevel() asks the processor at run time.

    The targets are the synth's channels, the sources the voice's own buffer: a target never
    overlaps a source. The two sources may be one channel (a mono span, which is only read).
*/
class VoiceSpanAdder
{
public:
    /** The vector instructions a form uses. */
    enum class Level
    {
        plain,      ///< C++ only (whatever the compiler makes of it for every processor)
        avx2,       ///< 256-bit vectors
        avx512      ///< 512-bit vectors with mask registers (the AVX-512 foundation)
    };

    /** The fastest level of this processor. Cheap: it reads flags filled at start-up. */
    static Level getBestLevel() noexcept;

    /** left[i] += sourceLeft[i] and right[i] += sourceRight[i] for i < numSamples, at a level
        that this processor runs (getBestLevel() or one below it).
    */
    static void addStereo (Level level, float* left, float* right, const float* sourceLeft, const float* sourceRight,
                           int numSamples) noexcept;
};

} // namespace kobu
