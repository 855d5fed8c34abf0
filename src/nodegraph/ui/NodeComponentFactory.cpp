/*
 * Draws the node icons as vector paths in code. A requested name is turned into an id by the link
 * helpers and compared with the list of known names, and the match is handed to a chain of name
 * tests that picks or assembles the shape. The small shape helpers work on a grid of about 10 by
 * 10 units and are combined for several icons. The name list and the chain of tests must agree: a
 * name has to be in both to give a picture.
 */
#include "nodegraph/ui/NodeComponentFactory.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "update/MarkdownLinkHelpers.h"

#include <cmath>

namespace vantra
{

namespace nodeIconShapes
{
    using juce::Path;

    Path power()
    {
        Path p;
        // Angles run clockwise from twelve o'clock in radians, so starting at 0.6 and ending 0.6
        // short of a full turn leaves a gap of 1.2 radians at the top for the bar.
        p.addCentredArc (5.0f, 5.5f, 4.0f, 4.0f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
        // Turns the arc's centre line into a fillable outline. This has to come before the bar is
        // added, or the bar would be stroked as well.
        juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, p);
        p.addRoundedRectangle (4.3f, 0.0f, 1.4f, 5.0f, 0.7f);
        return p;
    }

    Path cross (float thickness)
    {
        Path p;
        p.addLineSegment ({ 0.0f, 0.0f, 10.0f, 10.0f }, thickness);
        p.addLineSegment ({ 10.0f, 0.0f, 0.0f, 10.0f }, thickness);
        return p;
    }

    Path arrow()
    {
        Path p;
        p.addTriangle (2.0f, 0.0f, 8.0f, 5.0f, 2.0f, 10.0f);
        return p;
    }

    Path bars (int n, bool vertical)
    {
        Path p;

        for (int i = 0; i < n; ++i)
        {
            // Each bar gets a pitch of 10 / n and fills 70 % of it. With n = 3 the bars start at
            // 0, 3.33 and 6.67 and are 2.33 wide, so the last one ends at 9, not at 10. A count of
            // zero gives an empty path.
            const auto o = (float) i * 10.0f / (float) n;
            const auto w = 10.0f / (float) n * 0.7f;

            if (vertical)
                p.addRoundedRectangle (o, 0.0f, w, 10.0f, w * 0.3f);
            else
                p.addRoundedRectangle (0.0f, o, 10.0f, w, w * 0.3f);
        }

        return p;
    }

    Path plus()
    {
        Path p;
        p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
        p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
        return p;
    }

    Path text (const juce::String& t)
    {
        Path p;
        // The baseline is at y = 10, so the glyphs stand on the bottom edge of the grid.
        juce::GlyphArrangement ga;
        // In the embedded bold face, so that the icon is the same on every machine.
        ga.addLineOfText (kobu::StaticTypefaces::getDefaultFont (10.0f), t, 0.0f, 10.0f);
        ga.createPath (p);
        return p;
    }

    Path frameShape()
    {
        Path p;
        p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        // Even-odd filling makes nested rectangles alternate: the outer band is filled, the area
        // from 1.5 to 8.5 is a hole, and the square from 3.5 to 6.5 is filled again. The rule
        // belongs to the whole path, not just to the shapes added after it.
        p.setUsingNonZeroWinding (false);
        p.addRectangle (1.5f, 1.5f, 7.0f, 7.0f);
        p.addRectangle (3.5f, 3.5f, 3.0f, 3.0f);
        return p;
    }

    // Expects an exact, already normalised name. Some names share a picture, such as "goto" and
    // "drag".
    Path make (const juce::String& name)
    {
        if (name == "on" || name == "soft_bypass" || name == "branch")  return power();
        if (name == "fold")          { Path p; p.addTriangle (0.0f, 2.0f, 10.0f, 2.0f, 5.0f, 8.0f); return p; }
        if (name == "close")         return cross (1.6f);
        if (name == "delete")        return cross (2.4f);
        if (name == "move")          { auto p = plus(); p.addEllipse (3.0f, 3.0f, 4.0f, 4.0f); return p; }
        if (name == "goto" || name == "drag") { auto p = arrow(); p.addRectangle (0.0f, 4.0f, 4.0f, 2.0f); return p; }
        if (name == "parameter")     return vantra::routing::CableTargetIcons::parameter();
        if (name == "split")         return bars (3, true);
        if (name == "freeze")        { auto p = cross (1.0f); p.addLineSegment ({ 5.0f, 0.0f, 5.0f, 10.0f }, 1.0f); return p; }
        if (name == "chain")         return bars (3, false);
        if (name == "multi")         return bars (4, true);
        if (name == "modchain")      { auto p = bars (2, false); p.addEllipse (6.0f, 6.0f, 4.0f, 4.0f); return p; }
        if (name == "midichain")     { Path p; for (int i = 0; i < 4; ++i) p.addRectangle ((float) i * 2.6f, 0.0f, 1.6f, i % 2 == 0 ? 10.0f : 6.0f); return p; }
        if (name == "oversample2x")  return text ("2x");
        if (name == "oversample4x")  return text ("4x");
        if (name == "oversample8x")  return text ("8x");
        // Even-odd filling cuts the sheet out of the board. The clip spans y = 0 to 2 and the
        // board begins at y = 1, so the clip's upper half is filled and its lower half becomes a
        // notch.
        if (name == "clipboard")     { Path p; p.addRoundedRectangle (1.0f, 1.0f, 8.0f, 9.0f, 1.0f); p.setUsingNonZeroWinding (false); p.addRectangle (2.5f, 3.0f, 5.0f, 5.5f); p.addRectangle (3.5f, 0.0f, 3.0f, 2.0f); return p; }
        // The two bars of the plus overlap in the middle, so even-odd filling leaves a 2 by 2 hole
        // there, which tells this marker from a plain plus.
        if (name == "newnode")       { auto p = plus(); p.setUsingNonZeroWinding (false); return p; }
        if (name == "oldnode")       { Path p; p.addRoundedRectangle (0.0f, 0.0f, 10.0f, 10.0f, 2.0f); p.setUsingNonZeroWinding (false); p.addRoundedRectangle (2.0f, 2.0f, 6.0f, 6.0f, 1.0f); return p; }
        if (name == "clone")         { Path p; p.addRectangle (0.0f, 0.0f, 6.0f, 6.0f); p.addRectangle (4.0f, 4.0f, 6.0f, 6.0f); return p; }
        if (name == "local")         { Path p; p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f); p.setUsingNonZeroWinding (false); p.addEllipse (3.0f, 3.0f, 4.0f, 4.0f); return p; }
        if (name == "next")          return arrow();
        if (name == "workspace")     { Path p; p.addRectangle (0.0f, 0.0f, 4.5f, 4.5f); p.addRectangle (5.5f, 0.0f, 4.5f, 4.5f); p.addRectangle (0.0f, 5.5f, 4.5f, 4.5f); p.addRectangle (5.5f, 5.5f, 4.5f, 4.5f); return p; }
        if (name == "fix")           { Path p; p.addLineSegment ({ 1.0f, 9.0f, 7.0f, 3.0f }, 1.6f); p.addEllipse (6.0f, 0.0f, 4.0f, 4.0f); return p; }
        if (name == "frame")         return frameShape();

        return {};
    }
} // namespace nodeIconShapes

const juce::StringArray& NodeComponentFactory::getIconNames()
{
    // Built on the first call and kept for the program's lifetime, so the returned reference stays
    // valid.
    static const juce::StringArray names { "on", "fold", "close", "delete", "move", "soft_bypass", "goto", "parameter",
                                           "split", "freeze", "chain", "branch", "multi", "modchain", "midichain",
                                           "oversample2x", "oversample4x", "oversample8x", "clipboard", "newnode",
                                           "oldnode", "clone", "local", "drag", "next", "workspace", "fix", "frame" };
    return names;
}

juce::Path NodeComponentFactory::createPath (const juce::String& url) const
{
    const auto id = kobu::MarkdownLinkHelpers::toPathId (url);
    juce::Path p;

    // The loop goes on after a match because it also registers the names in iconIds; leaving early
    // would register only part of them. Repeated calls add no duplicates.
    for (const auto& name : getIconNames())
    {
        iconIds.addIfNotAlreadyThere (name);

        if (id == name)
            p = nodeIconShapes::make (name);
    }

    return p;
}

juce::Array<kobu::PathFactory::Description> NodeComponentFactory::getHelpEntries() const
{
    juce::Array<Description> list;

    // A hand-picked subset: "close", "freeze" and "next", for example, are left out, and a new
    // icon does not appear here by itself.
    for (const auto* name : { "on", "fold", "delete", "move", "goto", "parameter", "split", "chain", "multi", "modchain",
                              "midichain", "oversample2x", "oversample4x", "oversample8x", "newnode", "oldnode", "clipboard" })
        list.add ({ kobu::MarkdownLinkHelpers::toSlug (name), name });

    return list;
}

} // namespace vantra
