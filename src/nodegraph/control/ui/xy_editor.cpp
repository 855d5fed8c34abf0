/*
 * Turns pointer drags into writes of the node's "Value" properties and draws a dot that follows
 * what the outputs report. The two paths do not meet inside the editor: mouseDrag() changes the
 * node tree alone, while timerCallback() reads the output holders, moves the dot and asks for a
 * repaint. Drawing and dragging share getPadSize(), whose margins must stay in step with the
 * handle strips that resized() lays out.
 */
#include "nodegraph/control/ui/xy_editor.h"

#include "nodegraph/ui/NodeComponent.h"

namespace vantra::control
{

namespace
{
    // Runs in the constructor's initialiser list, so it works from the argument; a missing object,
    // or one of another type, gives null.
    parameter::dynamic_list* getList (mothernode* object)
    {
        auto* node = dynamic_cast<xy_editor::NodeType*> (object);
        return node != nullptr ? &node->getParameter() : nullptr;
    }
} // namespace

xy_editor::xy_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater),
      xHandle (getList (object), 0),
      yHandle (getList (object), 1)
{
    // One more than the limit, because timerCallback() inserts before it trims.
    trail.ensureStorageAllocated (maxTrailLength + 1);

    for (auto* h : { &xHandle, &yHandle })
    {
        h->setTextFunction ([] (int index) { return juce::String (index == 0 ? "X" : "Y"); });
        addAndMakeVisible (*h);
    }

    setSize (200, 210);
    setRepaintsOnMouseActivity (true);
}

xy_editor::~xy_editor() = default;

juce::Component* xy_editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    // The void pointer has to be cast to the exact node class first; only then can the compiler
    // find the mothernode base inside it.
    return new xy_editor (static_cast<NodeType*> (object), updater);
}

xy_editor::NodeType* xy_editor::getNodeObject() const
{
    return dynamic_cast<NodeType*> (getObject());
}

//==============================================================================
juce::Point<int> xy_editor::getPadSize() const noexcept
{
    const int w = getWidth(), h = getHeight();
    return { juce::jmax (w - juce::jmin (w, 28) - 2, 0), juce::jmax (h - juce::jmin (h, 38) - 2, 0) };
}

juce::Point<float> xy_editor::getDotSize() const noexcept
{
    const auto pad = getPadSize();
    return { (float) juce::jmin (juce::jmax (pad.x - 2, 0), 24), (float) juce::jmin (juce::jmax (pad.y - 2, 0), 24) };
}

juce::Point<float> xy_editor::getDotCorner (juce::Point<float> q) const noexcept
{
    const auto pad = getPadSize().toFloat();
    const auto s = getDotSize();
    // The 1 is the pad's offset in the editor. With a 170 pixel pad and a 24 pixel dot the corner
    // runs from 1 (q = 0) to 147 (q = 1), so the dot stays inside.
    return { (pad.x - s.x) * q.x + 1.0f, (pad.y - s.y) * q.y + 1.0f };
}

xy_editor::DragValues xy_editor::getDragValues (float mx, float my) const noexcept
{
    const auto pad = getPadSize();
    const int rangeX = pad.x - 24, rangeY = pad.y - 24;

    DragValues v;

    // A pad without room to drag in a direction has no value for it.
    if (rangeX > 0)
    {
        v.hasX = true;
        // Inverts getDotCorner() for the dot's centre: 13 is the offset of 1 plus half a 24 pixel
        // dot. With a 170 pixel pad, mx = 86 gives 73 / 146 = 0.5.
        v.x = (mx - 13.0f) / (float) rangeX;
    }

    if (rangeY > 0)
    {
        v.hasY = true;
        v.y = 1.0f - (my - 13.0f) / (float) rangeY;
    }

    return v;
}

//==============================================================================
void xy_editor::resized()
{
    const int w = getWidth(), h = getHeight();
    // The lowest 10 pixels stay free. At 200 x 210 this puts yHandle at (174, 2, 24, 168) and
    // xHandle at (2, 174, 168, 24).
    const int h1 = h - juce::jmin (h, 10);
    const int a = juce::jmin (w, 28);
    const int b = juce::jmin (h1, 28);

    yHandle.setBounds (w - a + 2, 2, juce::jmax (a - 4, 0), juce::jmax (h1 - b - 4, 0));
    xHandle.setBounds (2, h1 - b + 2, juce::jmax (w - a - 4, 0), juce::jmax (b - 4, 0));
}

void xy_editor::mouseDrag (const juce::MouseEvent& e)
{
    auto* nc = NodeComponent::findEnclosing (this);
    auto* node = nc != nullptr ? nc->getNode() : nullptr;

    if (node == nullptr)
        return;

    const auto v = getDragValues ((float) e.position.x, (float) e.position.y);
    auto* um = node->getUndoManager();

    // The dot is not moved here; it follows once a later tick reads the outputs.
    if (v.hasX && node->getNumParameters() > 0)
        node->getParameterTree (0).setProperty ("Value", v.x, um);

    if (v.hasY && node->getNumParameters() > 1)
        node->getParameterTree (1).setProperty ("Value", v.y, um);
}

void xy_editor::timerCallback()
{
    double u = 0.0, v = 0.0;

    if (auto* n = getNodeObject())
    {
        auto& list = n->getParameter();

        if (auto* h = list.getOutputHolder (0))
            u = h->getDisplayValue();

        if (auto* h = list.getOutputHolder (1))
            v = h->getDisplayValue();
    }

    // Must come before position is overwritten, so that the trail holds earlier positions, newest
    // first. An entry is added at each tick, moved or not, so the trail of a resting dot shrinks
    // onto it.
    trail.insert (0, position);

    if (trail.size() > maxTrailLength)
        trail.removeLast (trail.size() - maxTrailLength);

    // Stored with y downwards, as getDotCorner() expects: an output of 1 becomes y = 0, the top.
    position = { juce::jlimit (0.0f, 1.0f, (float) u), 1.0f - juce::jlimit (0.0f, 1.0f, (float) v) };
    repaint();
}

void xy_editor::paint (juce::Graphics& g)
{
    const auto pad = getPadSize();
    const auto padArea = juce::Rectangle<int> (1, 1, pad.x, pad.y).toFloat();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (padArea, 12.0f);
    g.drawRoundedRectangle (padArea, 12.0f, 1.0f);

    // Same as pad.y > 8, which keeps the line's height of pad.y - 8 positive.
    if (pad.y - 3 > 5)
        g.fillRect ((float) (int) (0.5f * (float) pad.x + 1.0f), 5.0f, 1.0f, (float) (pad.y - 8));

    if (pad.x - 3 > 5)
        g.fillRect (5.0f, (float) (int) (0.5f * (float) pad.y + 1.0f), (float) (pad.x - 8), 1.0f);

    const auto colour = getNodeColour (*this);
    const auto s = getDotSize();
    const auto corner = getDotCorner (position);

    g.setColour (colour);
    g.drawEllipse ({ corner.x, corner.y, s.x, s.y }, 2.0f);
    g.fillEllipse ({ corner.x + 4.0f, corner.y + 4.0f, juce::jmax (s.x - 8.0f, 0.0f), juce::jmax (s.y - 8.0f, 0.0f) });

    // The trail: from the dot through the earlier positions, newest first, fading out
    // towards the position farthest from the dot.
    const auto centre = corner + s / 2.0f;
    // Becomes the outer point of the radial gradient, so its distance from the centre sets the
    // radius at which the trail is fully transparent.
    auto farthest = centre;
    float farthestDistance = 0.0f;

    juce::Path p;
    p.startNewSubPath (centre);

    for (const auto& q : trail)
    {
        const auto c = getDotCorner (q) + s / 2.0f;
        p.lineTo (c);

        if (const auto d = centre.getDistanceFrom (c); d > farthestDistance)
        {
            farthestDistance = d;
            farthest = c;
        }
    }

    // With every earlier position on the dot there is no trail to draw (and no radius for
    // its gradient).
    if (farthestDistance <= 0.0f)
        return;

    const auto rounded = p.createPathWithRoundedCorners (24.0f);

    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x80), centre,
                                             colour.withAlpha ((juce::uint8) 0), farthest, true));
    g.strokePath (rounded, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace vantra::control
