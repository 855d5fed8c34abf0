/*
 * Draws the icons as vector paths on a grid of roughly 10 by 10 units, chosen by the normalised
 * id. The loop visits the whole name list even after a match, because it also registers the names
 * in the shared id list. An unknown id falls through with an empty path.
 */
#include "ui/panels/ExpansionPathFactory.h"

#include "update/MarkdownLinkHelpers.h"

namespace kobu
{

juce::Path ExpansionPathFactory::createPath (const juce::String& id) const
{
    const auto url = MarkdownLinkHelpers::toPathId (id);
    juce::Path p;

    for (const char* name : { "filebased", "new", "open", "rebuild", "undo", "redo" })
    {
        // This stands before the comparison so that names that don't match are registered too.
        iconIds.addIfNotAlreadyThere (name);

        if (url != name)
            continue;

        const juce::String n (name);

        if (n == "filebased")
        {
            // A folder.
            p.addRoundedRectangle (0.0f, 2.0f, 10.0f, 7.0f, 0.8f);
            p.addRectangle (0.0f, 1.0f, 4.0f, 2.0f);
        }
        else if (n == "new")
        {
            // A plus.
            p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
            p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
        }
        else if (n == "open")
        {
            // An arrow pointing out of a box.
            p.addRectangle (0.0f, 4.0f, 1.5f, 6.0f);
            p.addRectangle (0.0f, 8.5f, 6.0f, 1.5f);
            p.addTriangle (4.0f, 0.0f, 10.0f, 0.0f, 10.0f, 6.0f);
            p.addLineSegment ({ 3.0f, 7.0f, 8.0f, 2.0f }, 1.5f);
        }
        else if (n == "rebuild")
        {
            // A circular arrow.
            p.addCentredArc (5.0f, 5.0f, 4.0f, 4.0f, 0.0f, 0.5f, 5.5f, true);
            // The arc is stroked into an outline first; adding the arrowhead earlier would stroke
            // it as well instead of leaving it solid.
            juce::PathStrokeType (1.5f).createStrokedPath (p, p);
            p.addTriangle (5.0f, -1.0f, 8.0f, 1.5f, 5.0f, 3.5f);
        }
        else
        {
            // A bent arrow, mirrored for "redo".
            p.addTriangle (0.0f, 4.0f, 4.0f, 0.5f, 4.0f, 7.5f);
            p.addRectangle (3.5f, 3.0f, 6.5f, 2.0f);

            // Mirroring maps x to 10 - x, so the tip at 0 lands on 10.
            if (n == "redo")
                p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (10.0f, 0.0f));
        }
    }

    return p;
}

} // namespace kobu
