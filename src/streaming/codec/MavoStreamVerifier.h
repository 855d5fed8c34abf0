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
      begins; a table of no blocks ends the stream (a block count that lost its one set bit
      leaves the blocks as data that the table does not list);
    - each block: a valid block check value, at most 8192 bytes of sub-blocks (else the raw
      form of 8192 bytes of values; the block that ends a write, padded with silence, may take
      more);
    - each stretch of 1024 samples (version 3): a normalisation amount that the writer gives a
      stretch of its stored values. The writer gives silence none, writes no amount from 1 to 3
      (its threshold is 4) or above 8, and stores a stretch at amount 4 to 8 near full scale
      (its largest stored value from 16376, 16368, 16352, 16320 and 128 up to 32760, 32752,
      32736, 32704 and 32640); a stream normalises every stretch whose largest value is below
      2048, or none;
    - each sub-block: one of the kinds the writer writes (plain 0x20 + w, diff 0xC0 + w, raw),
      a width it writes (0, 1, 2, 4, 6, 8, 10, 12, 14 or 16) that is the smallest that holds
      the values (the writer's choice), a plain count from 1 to 4096, a diff parameter of a
      length from 4 to 4096 and an error width, the packed bytes exactly as the writer packs
      the values (unused bits 0). Every 16-bit value is a sample the writer may store.

    What it cannot see: the format has no checksum of the samples, so a changed value that
    keeps every one of these rules (a different value of the same width, say) decodes to a
    different sample without an error. The same holds for the stream's level: a normalisation
    amount changed to another that the writer gives a stretch of the same stored values (0 and
    8 for most stretches, 0 and 4 to 8 for those near full scale) is a stream the writer
    writes for another input, so it cannot be seen (docs/tools/quillmere-codec.md lists exactly
    which single changes those are); nor can a changed rate code, since every
    code names a rate the format stores. The legacy layout (version 0 or 1) has no structure
    beyond its length, which is all that is checked there, apart from a block-coded header
    right after the version byte (a block-coded stream whose version byte was changed).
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
