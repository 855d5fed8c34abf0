#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vesk
{

/** A foldable block of rows of a code document: its first and last line, kept by positions
    that move with the edits.
*/
struct FoldableLineRange : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<FoldableLineRange>;

    FoldableLineRange (juce::CodeDocument& doc, int startLine, int endLine)
        : start (doc, startLine, 0), end (doc, endLine, 0)
    {
        start.setPositionMaintained (true);
        end.setPositionMaintained (true);
    }

    ~FoldableLineRange() override                           { masterReference.clear(); }

    /** True for the rows from the first line to the last. */
    bool containsRow (int row) const
    {
        const auto first = start.getLineNumber();
        return first <= row && row < juce::jmax (end.getLineNumber() + 1, first);
    }

    juce::CodeDocument::Position start, end;
    bool folded = false;

    /** The ranges nested directly inside this one, in document order. */
    juce::ReferenceCountedArray<FoldableLineRange> children;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FoldableLineRange)
};

} // namespace vesk
