/*
 * Connects an overlay to its player for the overlay's lifetime by registering it as a sequence
 * listener, and draws the transport icons as paths in a unit square.
 */
#include "ui/midi/MidiPlayerBaseType.h"

#include "identifiers/StaticTypefaces.h"
#include "update/MarkdownLinkHelpers.h"

namespace kobu
{

MidiPlayerBaseType::MidiPlayerBaseType (MidiPlayer* p)
    : font (StaticTypefaces::getDefaultFont (14.0f)),
      player (p)
{
    if (p != nullptr)
        p->registerSequenceListener (this);
}

MidiPlayerBaseType::~MidiPlayerBaseType()
{
    // The player is held weakly and may have gone first, in which case there is nothing to
    // unregister from.
    if (auto* p = getPlayer())
        p->unregisterSequenceListener (this);

    masterReference.clear();
}

juce::Path MidiPlayerBaseType::TransportPaths::createPath (const juce::String& name) const
{
    const auto id = MarkdownLinkHelpers::toSlug (name);
    juce::Path p;

    if (id == "start")
    {
        p.startNewSubPath (0.0f, 0.0f);
        p.lineTo (0.0f, 1.0f);
        p.lineTo (1.0f, 0.5f);
        p.closeSubPath();
    }
    else if (id == "stop")
    {
        p.addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    }
    else if (id == "record")
    {
        // Four cubic quarters of a circle of diameter 1 around (0.5, 0.5), from the top.
        p.startNewSubPath (0.5f, 0.0f);
        // Each control point lies 0.275 from its end point, close to the usual 0.5523 times the
        // radius of 0.5: 0.5 + 0.275 = 0.775 and 0.5 - 0.275 = 0.225.
        p.cubicTo (0.775f, 0.0f, 1.0f, 0.225f, 1.0f, 0.5f);
        p.cubicTo (1.0f, 0.775f, 0.775f, 1.0f, 0.5f, 1.0f);
        p.cubicTo (0.225f, 1.0f, 0.0f, 0.775f, 0.0f, 0.5f);
        p.cubicTo (0.0f, 0.225f, 0.225f, 0.0f, 0.5f, 0.0f);
        p.closeSubPath();
    }

    return p;
}

} // namespace kobu
