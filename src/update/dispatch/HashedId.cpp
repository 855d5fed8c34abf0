/*
 * Reduces names to 32-bit hashes and builds the four-part paths that select dispatch queues. Ids
 * made from an identifier, a literal or a string go through one helper, which sorts out empty
 * texts and the wildcard before hashing. An id keeps a pointer into the caller's text, so copying
 * one is cheap but does not prolong the text's life. HashedPath::fromText() cuts a dotted text
 * into such ids and builds the path only once the whole text has been accepted.
 */
#include "update/dispatch/HashedId.h"

#include <cstring>

namespace kobu::dispatch
{

// For "ab" the steps are 31 * 0 + 97 = 97, then 31 * 97 + 98 = 3105. The sum is kept unsigned
// because its overflow wraps, while signed overflow would be undefined.
int32_t HashedId::computeHash (const char* text, size_t numBytes) noexcept
{
    uint32_t h = 0;

    for (size_t i = 0; i < numBytes; ++i)
        h = 31u * h + (uint32_t) (int32_t) (signed char) text[i];

    return (int32_t) h;
}

namespace hashedIdHelpers
{
    /** An id of the kind for a text; an empty text names nothing and "*" is the wildcard. */
    HashedId makeHashedId (const char* text, size_t numBytes, HashedId::Kind kind) noexcept
    {
        if (text == nullptr || numBytes == 0)
            return {};

        if (numBytes == 1 && text[0] == '*')
            return HashedId::wildcard();

        HashedId h;
        h.text = text;
        h.length = numBytes;
        h.kind = kind;
        h.hash = HashedId::computeHash (text, numBytes);
        return h;
    }
}

// An invalid identifier is passed on with length 0 and so becomes an id of kind none.
HashedId::HashedId (const juce::Identifier& id) noexcept
    : HashedId (hashedIdHelpers::makeHashedId (id.getCharPointer().getAddress(),
                                               id.isValid() ? std::strlen (id.getCharPointer().getAddress()) : 0,
                                               Kind::identifier))
{
}

HashedId HashedId::fromLiteral (const char* literal) noexcept
{
    return hashedIdHelpers::makeHashedId (literal, literal != nullptr ? std::strlen (literal) : 0, Kind::literal);
}

HashedId HashedId::fromString (const juce::String& s) noexcept
{
    return hashedIdHelpers::makeHashedId (s.toRawUTF8(), s.getNumBytesAsUTF8(), Kind::string);
}

HashedId HashedId::wildcard() noexcept
{
    HashedId h;
    h.text = "*";
    h.length = 1;
    h.kind = Kind::wildcard;
    h.hash = 42;
    return h;
}

// The none test comes first, so even the wildcard does not match a missing name. Otherwise kinds
// are ignored: an identifier and a literal with the same text match here, although operator==
// calls them different.
bool HashedId::matches (const HashedId& a, const HashedId& b) noexcept
{
    if (a.isNone() || b.isNone())
        return false;

    if (a.isWildcard() || b.isWildcard())
        return true;

    return a.hash == b.hash;
}

juce::String HashedId::toString() const
{
    if (text == nullptr)
        return {};

    return juce::String::fromUTF8 (text, (int) length);
}

//==============================================================================
namespace hashedIdHelpers
{
    void appendHashedIdText (StringBuilder& builder, const HashedId& id)
    {
        if (id.text != nullptr)
            builder.append (id.text, id.length);
    }
}

HashedPath::HashedPath (const HashedId& m, const HashedId& so, const HashedId& se, const HashedId& sl)
    : manager (m), source (so), slotSender (se), slot (sl)
{
    using hashedIdHelpers::appendHashedIdText;

    appendHashedIdText (text, manager);
    text << ".";
    appendHashedIdText (text, source);
    text << ".";
    appendHashedIdText (text, slotSender);
    text << ".";
    appendHashedIdText (text, slot);
}

HashedPath HashedPath::all()
{
    HashedPath p;
    p.manager = p.source = p.slotSender = p.slot = HashedId::wildcard();
    return p;
}

juce::Result HashedPath::fromText (const juce::String& pathText, HashedPath& path)
{
    const auto* text = pathText.toRawUTF8();
    const auto numBytes = pathText.getNumBytesAsUTF8();

    HashedId segments[4];
    size_t start = 0;

    for (int index = 0; index < 4; ++index)
    {
        auto end = start;

        while (end < numBytes && text[end] != '.')
        {
            // A star is refused wherever another character of its segment follows it, so "*b" and
            // "a*b" fail, while "ab*" passes as an ordinary name.
            if (text[end] == '*' && end + 1 < numBytes && text[end + 1] != '.')
                return juce::Result::fail ("expected '.'");

            ++end;
        }

        if (end == start)
            return juce::Result::fail ("expected token");

        segments[index] = hashedIdHelpers::makeHashedId (text + start, end - start, HashedId::Kind::string);

        // Stopping after the fourth segment is what ignores the rest: "a.b.c.d.e" gives a, b, c
        // and d.
        if (end == numBytes || index == 3)
            break;

        start = end + 1;

        // Reached when the text ends in a point, as "a." does.
        if (start == numBytes)
            return juce::Result::fail ("expected token");
    }

    path = HashedPath (segments[0], segments[1], segments[2], segments[3]);
    return juce::Result::ok();
}

} // namespace kobu::dispatch
