/*
 * Draws the icons as centre lines on a 100 x 100 canvas and converts them to outlines that can be
 * filled. An unknown id gives an empty path.
 */
#include "nodegraph/routing/ui/RoutingEditorPathFactory.h"

namespace vantra
{

juce::Path RoutingEditorPathFactory::createPath (const juce::String& id) const
{
    for (auto* name : { "new", "debug", "goto" })
        iconIds.addIfNotAlreadyThere (name);

    juce::Path p;
    // Half of the stroke's width falls on either side of a line, so the ring of "new", drawn from
    // 4 to 96, fills the canvas from 0 to 100.
    const juce::PathStrokeType stroke (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (id == "new")
    {
        juce::Path outline;
        outline.addEllipse (4.0f, 4.0f, 92.0f, 92.0f);
        outline.startNewSubPath (50.0f, 26.0f);
        outline.lineTo (50.0f, 74.0f);
        outline.startNewSubPath (26.0f, 50.0f);
        outline.lineTo (74.0f, 50.0f);
        stroke.createStrokedPath (p, outline);
    }
    else if (id == "debug")
    {
        juce::Path eye;
        eye.startNewSubPath (4.0f, 50.0f);
        eye.quadraticTo (50.0f, 0.0f, 96.0f, 50.0f);
        eye.quadraticTo (50.0f, 100.0f, 4.0f, 50.0f);
        eye.closeSubPath();
        stroke.createStrokedPath (p, eye);
        // The pupil is added after the stroking, because createStrokedPath() replaces what the
        // target path held; it also stays a solid disc that way.
        p.addEllipse (36.0f, 36.0f, 28.0f, 28.0f);
    }
    else if (id == "goto")
    {
        juce::Path arrow;
        arrow.startNewSubPath (60.0f, 10.0f);
        arrow.lineTo (90.0f, 10.0f);
        arrow.lineTo (90.0f, 90.0f);
        arrow.lineTo (10.0f, 90.0f);
        arrow.lineTo (10.0f, 60.0f);
        arrow.startNewSubPath (10.0f, 10.0f);
        arrow.lineTo (62.0f, 62.0f);
        arrow.startNewSubPath (62.0f, 34.0f);
        arrow.lineTo (62.0f, 62.0f);
        arrow.lineTo (34.0f, 62.0f);
        stroke.createStrokedPath (p, arrow);
    }

    return p;
}

} // namespace vantra
