#pragma once

#include <juce_core/juce_core.h>

namespace mavo
{

/** Checks a whole mavo stream against every rule of its layout that a reader can check.

    Decoding alone finds only what stops it (a cut stream, a width the packers do not have); a
    changed byte elsewhere decodes to other samples without a word. The verifier decodes every
    block and checks, beyond that:

    - the header: a version the format knows (2 or 3), the check value, the reserved byte 0,
      the sample-data byte's fixed bits (bit 0 set, the 24-bit flag clear) and one or two
      channels;
    - the block table: the first entry 0, every entry after the one before it, and each block
      (a pair, for stereo) ending exactly where the next entry, or for the last the stream,
      begins;
    - each block: normalisation amounts from 0 to 8 (version 3), a valid block check value, at
      most 8192 bytes of sub-blocks (else the raw form of 8192 bytes of values; the block that
      ends a write, padded with silence, may take more);
    - each sub-block: one of the kinds the writer writes (plain 0x20 + w, diff 0xC0 + w, raw),
      a width it writes (0, 1, 2, 4, 6, 8, 10, 12, 14 or 16) that is the smallest that holds
      the values (the writer's choice), a plain count from 1 to 4096, a diff parameter of a
      length from 4 to 4096 and an error width, the packed bytes exactly as the writer packs
      the values (unused bits 0), and no sample of -32768, which the writer never stores.

    What it cannot see: the format has no checksum of the samples, so a changed value that
    keeps every one of these rules (a different value of the same width, say) decodes to a
    different sample without an error. The legacy layout (version 0 or 1) has no structure
    beyond its length, which is all that is checked there.
*/
class MavoStreamVerifier
{
public:
    /** What verify() found. */
    struct Report
    {
        int version = 0;
        int numChannels = 0;
        juce::int64 numBlocks = 0;

        /** The first damage, naming the block, its channel and what is wrong; empty when the
            stream keeps every rule.
        */
        juce::String damage;

        /** The first damaged block, -1 when the damage is in the header or there is none. */
        juce::int64 damagedBlock = -1;

        bool isIntact() const noexcept      { return damage.isEmpty(); }
    };

    /** Checks the stream from its start to its end (it must have a known length). */
    static Report verify (juce::InputStream& stream);

    /** What verify() checks, in one line (for the tool that reports it). */
    static juce::String describeChecks();

    /** The one sentence on what no check can see. */
    static juce::String describeLimit();
};

} // namespace mavo
