/*
 * Lays ranges of samples over a waveform thumbnail and turns drags of their edges back into sample
 * ranges. refreshSampleAreaBounds() goes from ranges to pixel bounds through getXForSample(), and
 * SampleArea::mouseUp() goes back through getSampleForX(). During a drag the area works in pixels;
 * its sample range is written on release, and then areaDragEnded() tells the listeners. A parent
 * area has to be added before the areas inside it. The first area added has two extra roles: it
 * sets the range the thumbnail highlights and the span the playback ruler moves across.
 */
#include "complexdata/ui/AudioDisplayComponent.h"

#include <cmath>

namespace kobu
{

void AudioDisplayComponent::SampleArea::AreaEdge::paint (juce::Graphics& g)
{
    if (auto* m = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        m->drawStretchableLayoutResizerBar (g, *this, getWidth(), getHeight(), isVertical(), isMouseOver(),
                                            isMouseButtonDown());
    else
        juce::ResizableEdgeComponent::paint (g);
}

juce::Colour AudioDisplayComponent::SampleArea::getColourForType (int areaType) noexcept
{
    switch (areaType)
    {
        case 0:  return juce::Colour (0xffffffff);
        case 1:  return juce::Colour (0xff5e892f);
        case 2:  return juce::Colour (0xff59a2b1);
        case 3:  return juce::Colour (0xffcfc75c);
        default: return juce::Colour (0x00000000);
    }
}

void AudioDisplayComponent::SampleArea::EdgeLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, juce::Component&,
                                                                                          int w, int h, bool, bool isMouseOver,
                                                                                          bool isMouseDragging)
{
    if (isMouseDragging)
    {
        g.fillAll (juce::Colour (0x4cffffff));

        // A line along the border of the area that the dragged edge moves.
        if (h > 0)
        {
            g.setColour (juce::Colour (0xb2ffffff));
            // The left edge's border is its column 0, the right edge's its last column (7 for a
            // width of 8). isLeftEdgeActive() is valid here because mouseDown() sets it before a
            // drag is painted.
            g.fillRect (area.isLeftEdgeActive() ? 0 : w - 1, 0, 1, h);
        }

        return;
    }

    if (isMouseOver)
        g.fillAll (area.getAreaColour().withAlpha ((juce::uint8) 0x33));
}

AudioDisplayComponent::SampleArea::SampleArea (int type, AudioDisplayComponent& owner)
    : areaType (type), display (owner)
{
    // Only the edges take the mouse, and only while the area is enabled.
    setInterceptsMouseClicks (false, true);

    leftEdge = std::make_unique<AreaEdge> (this, juce::ResizableEdgeComponent::leftEdge);
    rightEdge = std::make_unique<AreaEdge> (this, juce::ResizableEdgeComponent::rightEdge);

    for (auto* edge : { leftEdge.get(), rightEdge.get() })
        addAndMakeVisible (edge);

    // This dereferences both edges, so they must exist by now. A new area starts disabled until
    // its owner enables it.
    setAreaEnabled (false);

    for (auto* edge : { leftEdge.get(), rightEdge.get() })
    {
        edge->setLookAndFeel (&edgeLookAndFeel);
        // The area listens to its edges, so their presses and drags arrive in its own mouse
        // methods. JUCE calls the edge's own handler first, so in mouseDrag() the edge has already
        // resized the area and limitBounds() corrects the result.
        edge->addMouseListener (this, true);
    }
}

AudioDisplayComponent::SampleArea::~SampleArea()
{
    // The edges hold a plain pointer to edgeLookAndFeel, a member of this area, so it is detached
    // before either is destroyed.
    for (auto* edge : { leftEdge.get(), rightEdge.get() })
    {
        edge->removeMouseListener (this);
        edge->setLookAndFeel (nullptr);
    }
}

void AudioDisplayComponent::SampleArea::setEdgeLimits (bool shouldBeConstrained, int leftMin, int leftMax, int rightMin, int rightMax)
{
    constrained = shouldBeConstrained;
    leftEdgeMin = leftMin;
    leftEdgeMax = leftMax;
    rightEdgeMin = rightMin;
    rightEdgeMax = rightMax;
}

// The limits are pixels computed from the display's present width, so they must be set again after
// the width or the number of samples changes. If just one of the ranges is empty, its edge is
// pinned to a single pixel.
void AudioDisplayComponent::SampleArea::setEdgeLimits (juce::Range<int> leftSamples, juce::Range<int> rightSamples)
{
    if ((leftSamples.isEmpty() && rightSamples.isEmpty()) || display.getNumSamplesShown() < 2)
    {
        constrained = false;
        return;
    }

    constrained = true;

    auto xInParent = [this] (int sample)
    {
        const juce::Point<int> p (display.getXForSample (sample), 0);

        if (auto* parent = getParentComponent())
            return parent->getLocalPoint (&display, p).x;

        return p.x;
    };

    leftEdgeMin = xInParent (leftSamples.getStart());
    leftEdgeMax = juce::jmax (xInParent (leftSamples.getEnd()), leftEdgeMin);
    rightEdgeMin = xInParent (rightSamples.getStart());
    rightEdgeMax = juce::jmax (xInParent (rightSamples.getEnd()), rightEdgeMin);
}

void AudioDisplayComponent::SampleArea::setAreaEnabled (bool shouldBeEnabled)
{
    areaEnabled = shouldBeEnabled;
    leftEdge->setInterceptsMouseClicks (areaEnabled, false);
    rightEdge->setInterceptsMouseClicks (areaEnabled, false);
    repaint();
}

void AudioDisplayComponent::SampleArea::setEdgesVisible (bool leftVisible, bool rightVisible)
{
    leftEdge->setVisible (leftVisible);
    rightEdge->setVisible (rightVisible);
}

void AudioDisplayComponent::SampleArea::setGamma (float newGamma)
{
    // NaN and infinity become 1, the straight line, since a clamp gives no useful result for NaN.
    gamma = std::isfinite (newGamma) ? juce::jlimit (0.125f, 16.0f, newGamma) : 1.0f;
    repaint();
}

void AudioDisplayComponent::SampleArea::setFalling (bool shouldBeFalling)
{
    falling = shouldBeFalling;
    repaint();
}

// An area inside another has its position relative to that parent, so it is converted; an area
// directly on the display already has it in display pixels.
int AudioDisplayComponent::SampleArea::getXInDisplay() const
{
    if (auto* parent = getParentComponent(); parent != nullptr && parent != &display)
        return display.getLocalPoint (parent, getPosition()).x;

    return getX();
}

void AudioDisplayComponent::SampleArea::resized()
{
    leftEdge->setBounds (0, 0, AreaEdge::width, getHeight());
    rightEdge->setBounds (getWidth() - AreaEdge::width, 0, AreaEdge::width, getHeight());
}

juce::Path AudioDisplayComponent::SampleArea::createFadePath() const
{
    // The gain over the fade, from 0 at the bottom to 1 at the top, one point every third
    // pixel; straight with a gamma of 1.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // With w = 100, h = 50 and a gamma of 2, i = 50 gives 0.5 squared = 0.25, so y = 50 - 12.5 =
    // 37.5. At a width of 0 the loops below never run, so nothing is divided by 0.
    const auto y = [w, h, e = gamma] (int i) { return h - std::pow ((float) i / w, e) * h; };
    juce::Path fade;

    if (! falling)
    {
        fade.startNewSubPath (0.0f, h);

        if (gamma == 1.0f)
            fade.lineTo (w, 0.0f);
        else
            for (int i = 0; (float) i < w; i += 3)
                fade.lineTo ((float) i, y (i));

        fade.lineTo (w, h);
    }
    else
    {
        if (gamma == 1.0f)
        {
            fade.startNewSubPath (0.0f, 0.0f);
            fade.lineTo (w, h);
        }
        else
        {
            // The falling curve is the rising one mirrored: it is drawn from the bottom right
            // corner leftwards, using the same y (i) at w - i.
            fade.startNewSubPath (w, h);

            for (int i = 0; (float) i < w; i += 3)
                fade.lineTo (w - (float) i, y (i));
        }

        fade.lineTo (0.0f, h);
    }

    fade.closeSubPath();
    return fade;
}

void AudioDisplayComponent::SampleArea::paint (juce::Graphics& g)
{
    const auto colour = getAreaColour();

    if (areaType != 3)
    {
        auto& thumbnail = display.getThumbnail();

        if (auto* m = thumbnail.getMethods())
        {
            const KobuAudioThumbnail::ScopedRangePainter painter (thumbnail, *this);
            m->drawThumbnailRange (g, thumbnail, getLocalBounds().toFloat(), areaType, colour, areaEnabled);
        }

        return;
    }

    const auto fade = createFadePath();
    // Disabling halves the alpha of the fill; the outline below keeps its strength, so a disabled
    // fade stays readable.
    g.setColour (colour.withAlpha ((juce::uint8) (areaEnabled ? 0x1a : 0x0d)));
    g.fillPath (fade);
    g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (fade, juce::PathStrokeType (1.0f));
}

void AudioDisplayComponent::SampleArea::limitBounds()
{
    // Every rule reads the bounds as the drag left them (only a left border beyond the
    // display's start is moved to 0 first); a later rule that applies replaces the result
    // of an earlier one.
    const auto start = getBounds();
    const int w = start.getWidth();
    const int h = start.getHeight();
    const int r = start.getRight();
    int x = start.getX();
    auto b = start;

    // The border that is not being dragged stays put. Dragging the left edge to x = 90 with the
    // right border at 100 gives x = 84 and a width of 16.
    if (w <= 15)
        b = { leftEdgeActive ? r - 16 : x, 0, 16, h };

    if (x < 0)
    {
        x = 0;
        b = { 0, 0, r, h };
    }

    if (auto* parent = getParentComponent(); parent != nullptr && r > parent->getWidth())
        b = { x, 0, parent->getWidth() - x, h };

    // The limits are in the parent's pixels, like the bounds. With leftEdgeMin = 40, x = 30 and r
    // = 200, the area becomes x = 40 with a width of 160, so the right border does not move. One
    // limit at most is applied per call, the left edge's being tested first.
    if (constrained)
    {
        if (x < leftEdgeMin)
            b = { leftEdgeMin, 0, r - leftEdgeMin, h };
        else if (x > leftEdgeMax)
            b = { leftEdgeMax, 0, r - leftEdgeMax, h };
        else if (r < rightEdgeMin)
            b = { x, 0, rightEdgeMin - x, h };
        else if (r > rightEdgeMax)
            b = { x, 0, rightEdgeMax - x, h };
    }

    setBounds (b);
}

void AudioDisplayComponent::SampleArea::mouseDown (const juce::MouseEvent& e)
{
    // The edges of a disabled area take no clicks; nothing else reaches here.
    if (! areaEnabled)
        return;

    // mouseUp() compares against this width to tell a real drag from a plain click.
    widthAtPress = getWidth();
    leftEdgeActive = e.originalComponent == leftEdge.get();
}

void AudioDisplayComponent::SampleArea::mouseDrag (const juce::MouseEvent&)
{
    if (! areaEnabled)
        return;

    limitBounds();
    // This area is skipped because its sample range is still the old one and would pull it back
    // under the mouse. Areas inside it are laid out again so they keep their place on the display:
    // if the parent's left border moves from 0 to 20, a child at display x = 50 goes from x = 50
    // to x = 30 within it.
    display.refreshSampleAreaBounds (this);
}

void AudioDisplayComponent::SampleArea::mouseUp (const juce::MouseEvent& e)
{
    if (! areaEnabled)
        return;

    leftEdgeActive = e.originalComponent == leftEdge.get();
    limitBounds();

    // Without this, a click would alter the range through rounding. With 100000 samples in 500
    // pixels, sample 150 lies at x = 1, and x = 1 converts back to sample 200.
    if (getWidth() == widthAtPress)
        return;

    const int x = getXInDisplay();

    if (leftEdgeActive)
    {
        const int start = display.getSampleForX (x);
        // Only the dragged end is converted; the other keeps its exact sample. If the new start
        // lies past the old end, the range becomes empty at the new start.
        sampleRange = { start, juce::jmax (start, sampleRange.getEnd()) };
    }
    else
    {
        const int end = display.getSampleForX (x + getWidth());
        sampleRange = { juce::jmin (sampleRange.getStart(), end), end };
    }

    display.areaDragEnded (*this);
}

//==============================================================================
AudioDisplayComponent::AudioDisplayComponent()
    : AudioDisplayComponent (Registration::component)
{
}

AudioDisplayComponent::AudioDisplayComponent (Registration r)
    : ComplexDataEditorComponent (r)
{
    setColour (bgColourId, juce::Colour (0xff383838));
    setColour (textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    // Added before any area, so the areas, added later, lie in front of it.
    addAndMakeVisible (thumbnail);
}

void AudioDisplayComponent::setPlaybackPosition (double normalisedPosition)
{
    // Any value that is not finite becomes -1, which shows no ruler. A stored NaN would never
    // equal itself, so the check below would repaint on every call.
    const auto p = std::isfinite (normalisedPosition) ? normalisedPosition : -1.0;

    if (p == playbackPosition)
        return;

    playbackPosition = p;
    repaint();
}

int AudioDisplayComponent::getPlaybackRulerX() const noexcept
{
    // A position of 0 (the start, or none) draws no ruler, and neither does a display whose
    // first area is missing or has no width: the position is a share of that area.
    auto* first = areas.getFirst();

    if (! (playbackPosition > 0.0) || first == nullptr || first->getWidth() == 0)
        return -1;

    // With the first area at x = 100 and 300 wide, a position of 0.5 gives 250, and anything above
    // 1 stays at its right border, 400.
    return (int) ((double) first->getX() + juce::jmin (1.0, playbackPosition) * (double) first->getWidth());
}

void AudioDisplayComponent::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (findColour (bgColourId));
}

void AudioDisplayComponent::paintOverChildren (juce::Graphics& g)
{
    // Nothing is shown over an empty display.
    const int n = getNumSamplesShown();

    if (n <= 0)
        return;

    // Zoomed in so far that 10 pixels or more fall on a sample: a faint line per sample.
    if (getWidth() / n >= 10 && getHeight() > 0)
    {
        g.setColour (juce::Colour (0x0dffffff));

        for (int i = 0; i < n; ++i)
            g.fillRect (getXForSample (i), 0, 1, getHeight());
    }

    // This changes the stored position, so getPlaybackPosition() reports 1 afterwards.
    if (playbackPosition > 1.0)
        playbackPosition = 1.0;

    const int x = getPlaybackRulerX();

    if (auto* m = thumbnail.getMethods(); m != nullptr && x >= 0)
        m->drawThumbnailRuler (g, thumbnail, x);
}

AudioDisplayComponent::~AudioDisplayComponent() = default;

AudioDisplayComponent::SampleArea* AudioDisplayComponent::addArea (int areaType, SampleArea* parentArea)
{
    // A parent that is not this display's would place the area in another component.
    if (parentArea != nullptr && ! areas.contains (parentArea))
        parentArea = nullptr;

    // The display owns the area, so the returned pointer is valid as long as the display.
    // Appending, with the check above, keeps a parent ahead of its children in the list. The area
    // has an empty range until the caller sets one and lays it out.
    auto* a = areas.add (new SampleArea (areaType, *this));
    a->parentArea = parentArea;

    if (parentArea != nullptr)
        parentArea->addAndMakeVisible (a);
    else
        addAndMakeVisible (a);

    return a;
}

int AudioDisplayComponent::getNumSamplesShown() const
{
    auto m = thumbnail.getMaterial();
    return m != nullptr ? m->buffer.getNumSamples() : 0;
}

int AudioDisplayComponent::getXForSample (int sample) const
{
    const int n = getNumSamplesShown();

    if (n <= 1)
        return 0;

    // With 101 samples in 500 pixels, sample 50 lies at 250 and sample 100 at 500. The cap serves
    // the end of a range, which is one past its last sample: 101 also gives 500.
    const double x = (double) getWidth() * juce::jmin (1.0, (double) sample / (double) (n - 1));
    return (int) std::nearbyint (x);
}

int AudioDisplayComponent::getSampleForX (int x) const
{
    const int w = juce::jmax (1, getWidth());
    // This divides by N where getXForSample() uses N - 1, so x = W gives N, the end of a range
    // over all samples. The two are not exact inverses: with 1000 samples in 500 pixels, sample
    // 999 lies at x = 500, which converts to 1000. The result is not limited to the material.
    return (int) ((double) x / (double) w * (double) getNumSamplesShown());
}

void AudioDisplayComponent::refreshSampleAreaBounds (SampleArea* areaToSkip)
{
    for (auto* a : areas)
    {
        // A skipped area keeps its tooltips too, and when it is the first one, the thumbnail keeps
        // its highlighted range.
        if (a == areaToSkip)
            continue;

        const auto r = a->getSampleRange();
        const int xs = getXForSample (r.getStart());
        const int xe = getXForSample (r.getEnd());

        a->getLeftEdge().setTooltip (juce::String (r.getStart()));
        a->getRightEdge().setTooltip (juce::String (r.getEnd()));

        // An area inside another is placed relative to it (its parent comes first in the list).
        const int offset = a->parentArea != nullptr ? a->parentArea->getXInDisplay() : 0;
        // A range from x = 150 to 250 inside a parent at 100 is placed at 50 with a width of 100.
        // The parent must have its new bounds by now, or the offset would be stale.
        a->setBounds (xs - offset, 0, juce::jmax (0, xe - xs), getHeight());

        // The first area is the range the thumbnail highlights.
        if (a == areas.getFirst())
            thumbnail.setRange (xs, xe);
    }

    repaint();
}

void AudioDisplayComponent::areaDragEnded (SampleArea& area)
{
    const int index = areas.indexOf (&area);

    // From the last to the first; a listener may remove itself.
    for (int i = listeners.size(); --i >= 0;)
    {
        // A callback may remove several listeners: if the one at 2 leaves just one in the list,
        // index 1 is skipped and 0 is still called.
        if (i < listeners.size())
            listeners.getUnchecked (i)->rangeChanged (this, index);
    }

    repaint();
}

void AudioDisplayComponent::resized()
{
    thumbnail.setBounds (getLocalBounds());
    refreshSampleAreaBounds (nullptr);
    // Comes last so that the subclass finds the new width when it derives pixel limits.
    // updateRanges() is pure virtual in this class, so its constructor must not set a size.
    updateRanges (nullptr);
}

void AudioDisplayComponent::mouseMove (const juce::MouseEvent& e)
{
    // Kept as a fraction rather than cut to a whole sample: x = 101 in a width of 400 over 1000
    // samples gives 252.5.
    sampleUnderMouse = (float) e.x / (float) juce::jmax (1, getWidth()) * (float) getNumSamplesShown();
}

} // namespace kobu
