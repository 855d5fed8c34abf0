#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace kobu
{

/** Regular-expression searches with a bound on their work: the one place where the framework
    looks for a pattern in a text (the script methods that take a pattern, the look-ups of
    components and modules by pattern, the SFZ importer and the sample selection).

    Patterns are read in the ECMAScript grammar, as std::regex::ECMAScript reads them
    (ECMAScriptPattern: "(?i)", "a{,3}" or lookbehinds are refused, "\h" is the letter h), and
    run by PCRE2 in the same meaning: "[]" matches nothing and "[^]" any character, a
    back-reference to a group that took no part matches the empty text, "$" matches only at
    the very end, "." stops at a line terminator. A search looks for the pattern anywhere in
    the text (not for a match of the whole text), over characters, not bytes.

    Every search has a budget of steps: a callout at each item of the pattern that the matcher
    reaches counts one step, across all the start positions of the search (PCRE2's own match
    limit starts again at every position, so a pattern that backtracks moderately at each of
    them could still take minutes). The budget is the limits' base plus their steps per byte
    of the text; PCRE2's depth and heap limits bound the memory of the backtracking. A search
    that needs more stops with Outcome::limitReached and getLimitText() says why; it never runs
    on. The classic runaway, "(a+)+$" on "aaa...ab", stops within milliseconds.

    A searcher made with its own block of memory (the audio thread's, with realtimeLimits)
    takes every byte that PCRE2 asks for (its contexts, the pattern in PCRE2's syntax, the
    compiled pattern, the match data and the matcher's backtracking frames) from that block, which it allocated when it was
    made: setPattern() and search() then allocate, free and lock nothing. A pattern or search
    that needs more than the block holds stops with limitReached too.

    A searcher serves one thread at a time.

    @code
    PatternSearch searcher;

    if (searcher.setPattern ("_vel([0-9]+)_"))
        for (const auto& name : names)
            if (searcher.search (name) == PatternSearch::Outcome::found)
                velocities.add (searcher.getGroupText (name, 1));
    @endcode
*/
class PatternSearch
{
public:
    /** The bounds of a searcher's work. */
    struct Limits
    {
        juce::uint32 baseSteps;         ///< the steps that every search may take
        juce::uint32 stepsPerByte;      ///< and more per byte of the text searched
        juce::uint32 maxDepth;          ///< nested backtracking (PCRE2's depth limit)
        juce::uint32 heapKiB;           ///< memory of the backtracking frames (PCRE2's heap limit)
        juce::uint32 maxPatternLength;  ///< bytes of a pattern
    };

    /** Scripts off the audio thread, the importers and the look-ups: the pattern of the
        classic runaway on 10,000 characters stops after about 660,000 steps.
    */
    static constexpr Limits ordinaryLimits { 500000, 16, 100000, 20 * 1024, 65536 };

    /** The audio thread: some ten thousand steps and two more per byte (below a millisecond
        for the classic runaway on 10,000 characters), little memory.
    */
    static constexpr Limits realtimeLimits { 10000, 2, 250, 32, 512 };

    /** The block of a searcher with realtimeLimits. */
    static constexpr size_t realtimeBlockBytes = 128 * 1024;

    enum class Outcome
    {
        found,
        notFound,           ///< also for a text that is not valid UTF-8
        invalidPattern,
        limitReached        ///< see getLimitText()
    };

    /** A searcher with the ordinary limits, on the system heap. */
    PatternSearch();

    /** A searcher with these limits that takes all its memory from a block of this size,
        allocated here (see the class).
    */
    PatternSearch (const Limits& limits, size_t blockBytes);

    ~PatternSearch();

    //==============================================================================
    /** Compiles the pattern for the searches that follow; true when it is ready. False for a
        pattern that is not valid (getLastOutcome() is invalidPattern) or that is longer, or
        needs more memory, than the limits allow (limitReached).
    */
    bool setPattern (const juce::String& pattern);

    /** Starts a budget for the searches that follow, for a text of that many bytes; search()
        of a whole text starts one itself.
    */
    void startBudget (size_t numBytesOfText) noexcept;

    /** Searches the pattern in the bytes (UTF-8, starting at a character), spending the
        budget that runs. Used to go on searching the rest of a text after a match, which the
        search then takes as a text of its own (so "^" matches at its start).
    */
    Outcome searchWithinBudget (const char* utf8, size_t numBytes) noexcept;

    /** Searches the pattern in the whole text with a fresh budget. */
    Outcome search (const juce::String& text) noexcept;

    Outcome getLastOutcome() const noexcept;

    /** Why the last search or compile reached a limit, for an error message ("it needs more
        than 660000 steps for this text", ...).
    */
    juce::String getLimitText() const;

    /** The error that names a pattern whose last search or compile reached a limit: "The
        regular expression (a+)+$ was stopped: it needs more than 660016 steps for this text".
        Every caller that reports a stopped search says it in these words.
    */
    juce::String getLimitError (const juce::String& pattern) const;

    //==============================================================================
    /** The groups of the last match, group 0 (the whole match) first. */
    int getNumGroups() const noexcept;

    /** Whether the group took part in the last match. */
    bool isGroupSet (int group) const noexcept;

    /** The byte offsets of the group in the bytes that the last search was given (empty when
        it took no part).
    */
    juce::Range<size_t> getGroupRange (int group) const noexcept;

    /** The text of the group, in the bytes that the last search was given. */
    static juce::String getGroupText (const char* utf8, juce::Range<size_t> range);
    juce::String getGroupText (const juce::String& searchedText, int group) const;

    //==============================================================================
    /** Whether the pattern occurs anywhere in the text, with the ordinary limits: false for a
        pattern that is not valid and for a search that reaches a limit. Never throws.
    */
    static bool searchRegex (const juce::String& pattern, const juce::String& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (PatternSearch)
};

} // namespace kobu
