/*
 * Draws the current track's notes from a cached list of rectangles and lays a playhead one pixel
 * wide over them. rebuildNoteRectangles() fills the cache, and the timer's repaints only read it
 * together with getPlayheadPosition(). A press, its drags and its release share two fields:
 * dragPosition, where -1.0 stands for no drag, and wasPlayingOnPress, which tells the release
 * whether to play on.
 */
#include "ui/midi/SimpleMidiViewer.h"

#include <cmath>

namespace kobu
{

SimpleMidiViewer::SimpleMidiViewer (MidiPlayer* p)
    : MidiPlayerBaseType (p)
{
    setColour (bgColourId, juce::Colour (0x1a000000));
    setColour (itemColour1Id, juce::Colour (0x99000000));
    setColour (itemColour2Id, juce::Colours::white);
    setColour (itemColour3Id, juce::Colour (0x80000000));
    startTimer (50);
}

SimpleMidiViewer::~SimpleMidiViewer() = default;

void SimpleMidiViewer::rebuildNoteRectangles()
{
    // Cleared before the lookups, so a lost player or a missing sequence leaves no notes of the
    // old one.
    noteRectangles.clear();

    if (auto* p = getPlayer())
        if (auto seq = p->getCurrentSequence())
            noteRectangles = seq->getNoteRectangles (getLocalBounds().toFloat());

    repaint();
}

double SimpleMidiViewer::getPlayheadPosition() const
{
    if (dragPosition != -1.0)
        return dragPosition;

    auto* p = getPlayer();

    if (p == nullptr)
        return 0.0;

    const auto pos = p->getPlaybackSource().getPlaybackPosition();
    // The position can count whole loops, of which only the fraction is shown: 2.25 gives 0.25.
    // NaN would survive fmod, so it reads as the start.
    return std::isnan (pos) ? 0.0 : std::fmod (pos, 1.0);
}

void SimpleMidiViewer::paint (juce::Graphics& g)
{
    g.fillAll (findColour (bgColourId));

    // A player that is gone leaves the strip empty: its notes and playhead went with it.
    if (getPlayer() == nullptr)
        return;

    for (const auto& r : noteRectangles)
    {
        g.setColour (findColour (itemColour1Id));
        g.fillRect (r);
        g.setColour (findColour (itemColour3Id));
        g.drawRect (r, 1.0f);
    }

    if (getHeight() >= 1)
    {
        const auto x = (int) std::nearbyint (getPlayheadPosition() * getWidth());
        g.setColour (findColour (itemColour2Id));
        g.fillRect (x, 0, 1, getHeight());
    }
}

double SimpleMidiViewer::positionOf (const juce::MouseEvent& e) const
{
    return getWidth() > 0 ? (double) ((float) e.getPosition().x / (float) getWidth()) : 0.0;
}

void SimpleMidiViewer::mouseDown (const juce::MouseEvent& e)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    // Must be read before stop(), which would change the state that the release asks about.
    wasPlayingOnPress = p->getPlayState() == MidiPlayer::Play;
    p->stop (0);
    dragPosition = positionOf (e);
    repaint();
}

void SimpleMidiViewer::mouseDrag (const juce::MouseEvent& e)
{
    if (getPlayer() == nullptr)
        return;

    dragPosition = positionOf (e);
    repaint();
}

void SimpleMidiViewer::mouseUp (const juce::MouseEvent& e)
{
    // Without a player there is no press to end (or it went during the press).
    dragPosition = getPlayer() != nullptr ? positionOf (e) : -1.0;
    repaint();

    if (auto* p = getPlayer(); p != nullptr && wasPlayingOnPress)
    {
        p->play (0);
        p->setAttribute (MidiPlayer::CurrentPosition, (float) dragPosition, dispatch::dispatchAsync);
    }

    // Reset last, because the position sent to the player above is still taken from it.
    dragPosition = -1.0;
}

} // namespace kobu
