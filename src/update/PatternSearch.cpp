/*
 * Runs PCRE2 behind one Impl, which owns the contexts, the compiled pattern, the match data and,
 * if asked for, the memory block. setPattern() drops the former pattern, translates the new one
 * and compiles it; match() runs it and turns PCRE2's return code into an Outcome plus a Limit that
 * the error texts read later. The steps left are shared state: startBudget() fills them and the
 * callout counts them down over as many searches as follow. The group getters read the match data
 * of the latest search, so they must be called before the next search or pattern.
 */
#include "update/PatternSearch.h"

#include "update/ECMAScriptPattern.h"

// Must stand before the include: pcre2.h maps its generic names to the 8-bit functions by this
// width, which UTF-8 needs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kobu
{

namespace
{
    /** The PCRE2 form of an ECMAScript pattern (ECMAScriptPattern) means there what it means in
        ECMAScript with these: a back-reference to a group that took no part matches the empty
        text and "$" only the very end. A callout at every item counts the steps.
    */
    constexpr uint32_t compileOptions = PCRE2_UTF | PCRE2_AUTO_CALLOUT | PCRE2_MATCH_UNSET_BACKREF
                                      | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C | PCRE2_NEVER_UCP;

    /** Aligned for every structure that PCRE2 keeps in what it is given. */
    constexpr size_t blockAlignment = 16;
}

//==============================================================================
struct PatternSearch::Impl
{
    /** What a search or compile ran out of. */
    enum class Limit { none, steps, depth, memory, patternLength };

    // PCRE2 keeps "this" as callback data, so an Impl must stay at its address; it lives behind a
    // unique_ptr. With blockBytes 0 the memory comes from the system heap.
    Impl (const Limits& l, size_t blockBytes) : limits (l)
    {
        if (blockBytes > 0)
        {
            // Touched once here, so that the pages exist before a search on the audio thread.
            block.calloc (blockBytes + blockAlignment);
            // Rounds the address up to a multiple of 16; the 16 extra bytes allocated above keep
            // blockBytes usable after the shift.
            blockStart = reinterpret_cast<std::byte*> ((reinterpret_cast<uintptr_t> (block.get()) + blockAlignment - 1)
                                                       & ~(uintptr_t) (blockAlignment - 1));
            blockSize = blockBytes;
            // The block's start and size must be set by now, because creating this context already
            // calls allocateFromBlock() for its own memory.
            general = pcre2_general_context_create (&allocateFromBlock, &releaseToBlock, this);
        }
        else
        {
            general = pcre2_general_context_create (nullptr, nullptr, nullptr);
        }

        compileContext = pcre2_compile_context_create (general);
        matchContext = pcre2_match_context_create (general);

        // Makes "." stop at CR as well as at LF, whatever newline the library was built with. A
        // context is null when memory ran out; isReady() reports that later.
        if (compileContext != nullptr)
            pcre2_set_newline (compileContext, PCRE2_NEWLINE_ANYCRLF);

        if (matchContext != nullptr)
        {
            pcre2_set_callout (matchContext, &countStep, this);
            pcre2_set_depth_limit (matchContext, limits.maxDepth);
            pcre2_set_heap_limit (matchContext, limits.heapKiB);
        }

        // What a pattern takes is given back, all at once, when the next pattern is set.
        blockMark = blockUsed;
    }

    ~Impl()
    {
        // PCRE2's free functions accept null, so a half-built Impl passes through here too. The
        // block is a member and outlives this body.
        releasePattern();
        pcre2_match_context_free (matchContext);
        pcre2_compile_context_free (compileContext);
        pcre2_general_context_free (general);
    }

    bool isReady() const noexcept
    {
        // The general context counts too: given a null one, PCRE2 would create the other two with
        // malloc instead of from the block.
        return general != nullptr && compileContext != nullptr && matchContext != nullptr;
    }

    void releasePattern() noexcept
    {
        pcre2_match_data_free (matchData);
        pcre2_code_free (code);
        matchData = nullptr;
        code = nullptr;
        numPairs = 0;
        // Back to the mark behind the contexts, which must survive. The old translation, code and
        // match data lie after it and may be overwritten from here on, so the frees above have to
        // come first.
        blockUsed = blockMark;
    }

    //==============================================================================
    // A bump allocator over the block: frees give nothing back; releasePattern() gives back
    // everything after the contexts.
    static void* allocateFromBlock (PCRE2_SIZE size, void* data) noexcept
    {
        auto& s = *static_cast<Impl*> (data);
        // With 20 bytes used, the next piece starts at 32.
        const auto start = (s.blockUsed + blockAlignment - 1) & ~(blockAlignment - 1);

        // The first test keeps the subtraction from wrapping, and subtracting avoids start + size,
        // which could overflow for a huge size.
        if (start > s.blockSize || size > s.blockSize - start)
        {
            s.blockExhausted = true;
            return nullptr;
        }

        s.blockUsed = start + size;
        return s.blockStart + start;
    }

    static void releaseToBlock (void*, void*) noexcept {}

    /** Room for the PCRE2 form of a pattern: from the block (given back with the pattern), or
        a buffer of the searcher's own that grows on the heap.
    */
    char* takeTranslationBuffer (size_t numBytes)
    {
        if (blockStart != nullptr)
            return static_cast<char*> (allocateFromBlock (numBytes, this));

        // The heap buffer only grows, so a shorter pattern reuses it.
        if (numBytes > translationCapacity)
        {
            translation.realloc (numBytes);
            translationCapacity = numBytes;
        }

        return translation.get();
    }

    static int countStep (pcre2_callout_block*, void* data) noexcept
    {
        auto& s = *static_cast<Impl*> (data);

        // A negative result makes PCRE2 abandon the whole match and return this code from
        // pcre2_match(); a positive one would only fail the current path and let the backtracking
        // go on.
        if (s.stepsLeft == 0)
            return PCRE2_ERROR_CALLOUT;

        --s.stepsLeft;
        return 0;
    }

    //==============================================================================
    Outcome reachLimit (Limit l) noexcept
    {
        lastLimit = l;
        numPairs = 0;
        return lastOutcome = Outcome::limitReached;
    }

    Outcome match (const char* utf8, size_t numBytes) noexcept
    {
        // Also the answer after a failed setPattern(), which leaves no code behind.
        if (code == nullptr || matchData == nullptr)
            return lastOutcome = Outcome::invalidPattern;

        // A null text is searched as the empty one, in which "a*" is still found.
        if (utf8 == nullptr)
        {
            utf8 = "";
            numBytes = 0;
        }

        blockExhausted = false;
        // The UTF-8 check reads all the bytes, so repeating it for each rest of a long text would
        // cost quadratic time. Until the next startBudget(), the bytes given must therefore belong
        // to the text that was checked first.
        const auto options = textChecked ? PCRE2_NO_UTF_CHECK : 0u;
        const auto rc = pcre2_match (code, reinterpret_cast<PCRE2_SPTR> (utf8), numBytes, 0, options, matchData, matchContext);

        if (rc >= 0)
        {
            textChecked = true;
            // Every group of the pattern: those that took no part are unset.
            numPairs = (int) pcre2_get_ovector_count (matchData);
            lastLimit = Limit::none;
            return lastOutcome = Outcome::found;
        }

        numPairs = 0;

        switch (rc)
        {
            // The callout's count and PCRE2's own match limit both mean too much work, so callers
            // see one reason for them.
            case PCRE2_ERROR_CALLOUT:
            case PCRE2_ERROR_MATCHLIMIT:    return reachLimit (Limit::steps);
            case PCRE2_ERROR_DEPTHLIMIT:    return reachLimit (Limit::depth);
            case PCRE2_ERROR_HEAPLIMIT:
            case PCRE2_ERROR_NOMEMORY:      return reachLimit (Limit::memory);
            default:                        break;
        }

        // No match, or a text that is not valid UTF-8: nothing is found in it.
        textChecked = rc == PCRE2_ERROR_NOMATCH;
        lastLimit = Limit::none;
        return lastOutcome = Outcome::notFound;
    }

    Limits limits;

    juce::HeapBlock<std::byte> block;
    juce::HeapBlock<char> translation;
    size_t translationCapacity = 0;
    std::byte* blockStart = nullptr;
    // blockUsed is the offset of the first free byte, blockMark its value right after the contexts
    // were made.
    size_t blockSize = 0, blockUsed = 0, blockMark = 0;
    bool blockExhausted = false;

    pcre2_general_context* general = nullptr;
    pcre2_compile_context* compileContext = nullptr;
    pcre2_match_context* matchContext = nullptr;
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;

    // The full budget is kept beside the count because getLimitText() names it once stepsLeft has
    // run down.
    juce::uint64 stepsLeft = 0, budget = 0;
    bool textChecked = false;
    int numPairs = 0;

    Outcome lastOutcome = Outcome::notFound;
    Limit lastLimit = Limit::none;
};

//==============================================================================
PatternSearch::PatternSearch() : PatternSearch (ordinaryLimits, 0) {}

PatternSearch::PatternSearch (const Limits& limits, size_t blockBytes)
    : impl (std::make_unique<Impl> (limits, blockBytes))
{
}

PatternSearch::~PatternSearch() = default;

bool PatternSearch::setPattern (const juce::String& pattern)
{
    auto& s = *impl;
    // Comes first, so that after a failure below the former pattern cannot be searched by mistake.
    s.releasePattern();

    if (! s.isReady())
    {
        s.reachLimit (Impl::Limit::memory);
        return false;
    }

    const auto* utf8 = pattern.toRawUTF8();
    const auto numBytes = pattern.getNumBytesAsUTF8();

    if (numBytes > s.limits.maxPatternLength)
    {
        s.reachLimit (Impl::Limit::patternLength);
        return false;
    }

    // Read in the ECMAScript grammar and written in PCRE2's syntax, into the block or the
    // searcher's own buffer.
    const auto measured = ECMAScriptPattern::toPcre2 (utf8, numBytes, nullptr, 0);

    if (! measured.valid)
    {
        s.lastLimit = Impl::Limit::none;
        s.lastOutcome = Outcome::invalidPattern;
        return false;
    }

    s.blockExhausted = false;
    // The extra byte keeps the request above zero: for an empty translation a new searcher would
    // otherwise get its still null heap buffer, which reads as out of memory.
    auto* translated = s.takeTranslationBuffer (measured.length + 1);

    if (translated == nullptr)
    {
        s.reachLimit (Impl::Limit::memory);
        return false;
    }

    ECMAScriptPattern::toPcre2 (utf8, numBytes, translated, measured.length);

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    s.code = pcre2_compile (reinterpret_cast<PCRE2_SPTR> (translated), measured.length, compileOptions, &errorCode, &errorOffset, s.compileContext);

    if (s.code != nullptr)
        s.matchData = pcre2_match_data_create_from_pattern (s.code, s.general);

    if (s.code != nullptr && s.matchData != nullptr)
    {
        s.lastOutcome = Outcome::notFound;
        s.lastLimit = Impl::Limit::none;
        return true;
    }

    // Worked out before releasePattern() sets the code to null. A compiled pattern without match
    // data means that memory ran out, not that the pattern is wrong.
    const auto outOfMemory = s.blockExhausted || errorCode == PCRE2_ERROR_HEAP_FAILED || (s.code != nullptr && s.matchData == nullptr);
    s.releasePattern();

    if (outOfMemory)
    {
        s.reachLimit (Impl::Limit::memory);
        return false;
    }

    s.lastLimit = Impl::Limit::none;
    s.lastOutcome = Outcome::invalidPattern;
    return false;
}

void PatternSearch::startBudget (size_t numBytesOfText) noexcept
{
    auto& s = *impl;
    const auto perByte = (juce::uint64) s.limits.stepsPerByte * (juce::uint64) numBytesOfText;
    // With realtimeLimits, 300 bytes give 10000 + 2 * 300 = 10600 steps.
    s.budget = (juce::uint64) s.limits.baseSteps + perByte;
    s.stepsLeft = s.budget;
    s.textChecked = false;

    // PCRE2's own limit (counted per start position) as a second bound.
    if (s.matchContext != nullptr)
        pcre2_set_match_limit (s.matchContext, (uint32_t) std::min<juce::uint64> (s.budget, std::numeric_limits<uint32_t>::max()));
}

// Needs startBudget() before it: stepsLeft begins at 0, so the first step counted would end the
// search. Each further call has only what the earlier ones left.
PatternSearch::Outcome PatternSearch::searchWithinBudget (const char* utf8, size_t numBytes) noexcept
{
    return impl->match (utf8, numBytes);
}

PatternSearch::Outcome PatternSearch::search (const juce::String& text) noexcept
{
    const auto numBytes = text.getNumBytesAsUTF8();
    startBudget (numBytes);
    return searchWithinBudget (text.toRawUTF8(), numBytes);
}

PatternSearch::Outcome PatternSearch::getLastOutcome() const noexcept
{
    return impl->lastOutcome;
}

// Empty when no limit was reached, also for an invalid pattern.
juce::String PatternSearch::getLimitText() const
{
    const auto& s = *impl;

    switch (s.lastLimit)
    {
        case Impl::Limit::steps:          return "it needs more than " + juce::String ((juce::int64) s.budget) + " steps for this text";
        case Impl::Limit::depth:          return "it backtracks deeper than " + juce::String (s.limits.maxDepth) + " levels";
        case Impl::Limit::memory:         return "it needs more memory than the " + juce::String (s.limits.heapKiB) + " KiB allowed";
        case Impl::Limit::patternLength:  return "it is longer than " + juce::String (s.limits.maxPatternLength) + " bytes";
        case Impl::Limit::none:           break;
    }

    return {};
}

juce::String PatternSearch::getLimitError (const juce::String& pattern) const
{
    return "The regular expression " + pattern + " was stopped: " + getLimitText();
}

//==============================================================================
int PatternSearch::getNumGroups() const noexcept
{
    // Includes groups that took no part: "(a)|b" found in "b" gives 2, while isGroupSet (1) is
    // false.
    return impl->numPairs;
}

bool PatternSearch::isGroupSet (int group) const noexcept
{
    const auto& s = *impl;

    // numPairs is 0 after a miss, a reached limit or a new pattern, which keeps old offsets from
    // being read.
    if (! juce::isPositiveAndBelow (group, s.numPairs) || s.matchData == nullptr)
        return false;

    return pcre2_get_ovector_pointer (s.matchData)[2 * group] != PCRE2_UNSET;
}

juce::Range<size_t> PatternSearch::getGroupRange (int group) const noexcept
{
    // An unset group gives the same empty range as one that matched the empty text at offset 0;
    // isGroupSet() tells them apart.
    if (! isGroupSet (group))
        return {};

    const auto* ovector = pcre2_get_ovector_pointer (impl->matchData);
    // Each group has two neighbouring entries: group 2 starts at entry 4 and ends at entry 5.
    const auto start = (size_t) ovector[2 * group];
    const auto end = (size_t) ovector[2 * group + 1];

    // "\K" inside a look-ahead can report a start after the end.
    return { std::min (start, end), end };
}

juce::String PatternSearch::getGroupText (const char* utf8, juce::Range<size_t> range)
{
    if (utf8 == nullptr || range.isEmpty())
        return {};

    // Both numbers count bytes: the range 4 to 7 reads three bytes from utf8 + 4.
    return juce::String::fromUTF8 (utf8 + range.getStart(), (int) range.getLength());
}

juce::String PatternSearch::getGroupText (const juce::String& searchedText, int group) const
{
    // Needs the same text that search() was given. After searchWithinBudget() on a rest, the
    // offsets count from that rest, so the overload with a pointer fits there.
    return getGroupText (searchedText.toRawUTF8(), getGroupRange (group));
}

//==============================================================================
bool PatternSearch::searchRegex (const juce::String& pattern, const juce::String& text)
{
    // Compiles the pattern anew at each call; for many texts, one searcher kept by the caller
    // saves that.
    PatternSearch searcher;
    return searcher.setPattern (pattern) && searcher.search (text) == Outcome::found;
}

} // namespace kobu
