#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace vesk
{

/** A selection of the code editor: two points, each x = row and y = column (both from 0,
    columns counting characters). It may run either way; the caret is its from point.

    Every selection follows an edit by adjustForRemoval() of the replaced span and
    adjustForInsertion() of the inserted one.
*/
struct TextSpan
{
    juce::Point<int> from, to;
    int tag = 0;

    TextSpan() = default;
    TextSpan (juce::Point<int> f, juce::Point<int> t, int tagToUse = 0) : from (f), to (t), tag (tagToUse) {}

    static bool isBefore (juce::Point<int> a, juce::Point<int> b) noexcept
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }

    /** The span with its from point first. */
    TextSpan oriented() const noexcept                      { return isBefore (to, from) ? TextSpan (to, from, tag) : *this; }

    bool isEmpty() const noexcept                           { return from == to; }
    bool isSingleRow() const noexcept                       { return from.x == to.x; }

    /** The span a text covers when it is inserted at (0, 0). */
    static TextSpan ofText (const juce::String& text)
    {
        const auto numBreaks = text.length() - text.removeCharacters ("\n").length();
        const auto lastBreak = text.lastIndexOfChar ('\n');
        const auto column = lastBreak < 0 ? text.length() : text.length() - lastBreak - 1;
        return { { 0, 0 }, { numBreaks, column } };
    }

    /** Moves the point as the removal of this span moves text after it: a point inside the
        span goes to its start, one after it keeps its distance from the span's end.
    */
    void adjustForRemoval (juce::Point<int>& p) const noexcept
    {
        const auto s = oriented();

        if (isBefore (p, s.from))
            return;

        if (isBefore (p, s.to))
            p = s.from;
        else if (p.x == s.to.x)
            p = { s.from.x, s.from.y + p.y - s.to.y };
        else
            p.x -= s.to.x - s.from.x;
    }

    /** Moves the point as the insertion of this span moves text at or after its start. */
    void adjustForInsertion (juce::Point<int>& p) const noexcept
    {
        const auto s = oriented();

        if (isBefore (p, s.from))
            return;

        if (p.x == s.from.x)
            p = { s.to.x, s.to.y + p.y - s.from.y };
        else
            p.x += s.to.x - s.from.x;
    }

    /** This span (normally starting at (0, 0)) shifted so that it starts at the point. */
    TextSpan movedTo (juce::Point<int> point) const noexcept
    {
        auto copy = *this;
        const auto lower = oriented().from;
        const TextSpan removed ({ 0, 0 }, lower);
        const TextSpan inserted ({ 0, 0 }, point);

        removed.adjustForRemoval (copy.from);
        removed.adjustForRemoval (copy.to);
        inserted.adjustForInsertion (copy.from);
        inserted.adjustForInsertion (copy.to);
        return copy;
    }

    bool operator== (const TextSpan& o) const noexcept      { return from == o.from && to == o.to && tag == o.tag; }
    bool operator!= (const TextSpan& o) const noexcept      { return ! operator== (o); }
};

} // namespace vesk
