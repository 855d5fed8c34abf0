#pragma once

#include "update/dispatch/StringBuilder.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace kobu::dispatch
{

//==============================================================================
/** A name of the dispatch system, reduced to a 32-bit hash.

    Managers, sources and slot senders are named by HashedIds, and paths of them select which
    queues a state change reaches (see HashedPath). Two ids are compared by their kind and
    hash only; the text is kept for printing and is not owned: it must outlive the id (an
    interned identifier, a literal, or a string kept by the object that the id names).

    The hash is h = 31 * h + c over every byte of the UTF-8 text, bytes taken as signed chars,
    starting from 0 and wrapping at 32 bits. Made from a text, an empty text gives an id of
    kind none and the text "*" the wildcard.
*/
struct HashedId
{
    enum class Kind : int
    {
        none = 0,           ///< no name: never matches anything
        identifier = 1,     ///< the text of an interned juce::Identifier
        literal = 2,        ///< a string literal
        string = 4,         ///< the text of a string kept by the named object
        wildcard = 42       ///< "*": matches every name
    };

    /** An id of kind none. */
    HashedId() noexcept = default;
    HashedId (const HashedId&) noexcept = default;
    HashedId& operator= (const HashedId&) noexcept = default;

    /** The id of an interned identifier; the identifier's text must stay alive (use shared
        identifier constants).
    */
    explicit HashedId (const juce::Identifier& id) noexcept;

    /** The id of a string literal (or any text that lives as long as the program). */
    static HashedId fromLiteral (const char* literal) noexcept;

    /** The id of a string's text; the string must outlive the id and stay unchanged. */
    static HashedId fromString (const juce::String& text) noexcept;

    /** The wildcard id "*". */
    static HashedId wildcard() noexcept;

    /** The hash of the first numBytes bytes of a text. */
    static int32_t computeHash (const char* text, size_t numBytes) noexcept;

    /** True when one id selects the other: never when either has kind none, always when
        either is the wildcard, otherwise when the hashes are equal.
    */
    static bool matches (const HashedId& a, const HashedId& b) noexcept;

    bool isWildcard() const noexcept              { return kind == Kind::wildcard; }
    bool isNone() const noexcept                  { return kind == Kind::none; }

    /** Ids are equal when kind and hash are equal; the text is not compared. */
    bool operator== (const HashedId& other) const noexcept { return kind == other.kind && hash == other.hash; }
    bool operator!= (const HashedId& other) const noexcept { return ! operator== (other); }

    /** The text, for printing. */
    juce::String toString() const;

    const char* text = nullptr;
    size_t length = 0;          ///< number of bytes of the text
    Kind kind = Kind::none;
    int32_t hash = 0;
};

//==============================================================================
/** Selects dispatch queues by name: a source manager, a source, a slot sender and a slot.

    Any component may be the wildcard. A path also carries a printed form of itself for
    diagnostics; copying a path copies that text.
*/
struct HashedPath
{
    HashedPath (const HashedId& manager, const HashedId& source,
                const HashedId& slotSender, const HashedId& slot);

    /** The path of four wildcards (with an empty text): it addresses every queue. */
    static HashedPath all();

    /** Reads a path written as text: up to four segments separated by points (text after a
        fourth point is ignored), each a name or "*"; segments that the text leaves out name
        nothing. A text that is empty, begins with a point or has an empty segment fails with
        "expected token"; a "*" followed by anything but a point or the end fails with
        "expected '.'". The ids point into the text, which must outlive the path and stay
        unchanged; on a failure the path is left as it was.
    */
    static juce::Result fromText (const juce::String& text, HashedPath& path);

    /** The printed form, "manager.source.slotSender.slot". */
    juce::String toString() const                 { return text.toString(); }

    HashedId manager, source, slotSender, slot;
    StringBuilder text;

private:
    HashedPath() = default;
};

} // namespace kobu::dispatch
