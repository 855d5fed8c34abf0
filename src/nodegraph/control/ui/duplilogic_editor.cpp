/*
 * Plots how a clone cable spreads its input over the clones, next to a mode box and a drag handle.
 * The timer binds the box to the node as soon as a node component encloses the editor, then asks
 * for a repaint. Painting reads the clone count, last input, gamma and mode afresh from the cable,
 * computes one height per clone, and uses those same heights for the lines, the band, the dots and
 * the curve.
 */
#include "nodegraph/control/ui/duplilogic_editor.h"

#include "nodegraph/ui/NodeComponent.h"

#include <cmath>

namespace vantra::duplilogic
{

namespace
{
    /** Lines that stay one physical pixel thin and sit on the pixel grid at any scale of the
        display and of the components around the editor.
    */
    struct PixelSnapper
    {
        // The context's scale already contains the component transforms, so multiplying by their
        // product t takes them out again and leaves the size of a physical pixel in the top-level
        // component's coordinates. With a display scale of 1.5 and a transform of 2, s is 3, t is
        // 2 and grid is 2/3.
        PixelSnapper (juce::Graphics& g, juce::Component& c)
            : component (c),
              topLevel (c.getTopLevelComponent())
        {
            const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
            float t = 1.0f;

            for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            {
                if (p->isTransformed())
                {
                    const auto tr = p->getTransform();
                    t *= 0.5f * (std::abs (tr.mat00) + std::abs (tr.mat11));
                }
            }

            grid = s > 0.0f ? t / s : 1.0f;
            // A whole number of physical pixels in local units: a scale of 1.5 gives 1/1.5, one
            // pixel; 2 gives 1.0, two pixels. Below 1 the floor is 0 and the thickness stays at
            // one unit.
            thickness = std::floor (s) > 0.0f ? std::floor (s) / s : 1.0f;
        }

        juce::Point<float> snap (juce::Point<float> p) const
        {
            if (! (grid > 0.0f) || ! std::isfinite (grid))
                return p;

            // Rounding happens in top-level coordinates, because the editor's own origin may lie
            // between two pixels; the result is then converted back.
            auto q = topLevel->getLocalPoint (&component, p);
            q = { std::round (q.x / grid) * grid, std::round (q.y / grid) * grid };
            return component.getLocalPoint (topLevel, q);
        }

        void fillHorizontal (juce::Graphics& g, float y, float left, float right) const
        {
            const auto a = snap ({ left, y }), b = snap ({ right, y });
            g.fillRect (juce::Rectangle<float> (a.x, a.y, b.x - a.x, thickness));
        }

        void fillVertical (juce::Graphics& g, float x, float top, float bottom) const
        {
            const auto a = snap ({ x, top }), b = snap ({ x, bottom });
            g.fillRect (juce::Rectangle<float> (a.x, a.y, thickness, b.y - a.y));
        }

        juce::Component& component;
        juce::Component* topLevel;
        float grid = 1.0f;
        float thickness = 1.0f;
    };
} // namespace

dynamic::editor::editor (CableType* cable, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (cable, updater),
      dragHandle (updater)
{
    addAndMakeVisible (modeSelector);
    setSize (150, 236);
    addAndMakeVisible (dragHandle);
}

dynamic::editor::~editor() = default;

juce::Component* dynamic::editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new editor (static_cast<CableType*> (object), updater);
}

dynamic::editor::CableType* dynamic::editor::getCable() const
{
    // Null when the editor was made without a cable or the object is gone, so callers test it
    // before use.
    return dynamic_cast<CableType*> (getObject());
}

void dynamic::editor::resized()
{
    auto r = getLocalBounds();

    modeSelector.setBounds (r.removeFromTop (juce::jmin (r.getHeight(), 28)));
    r.removeFromTop (juce::jmin (r.getHeight(), 10));
    r.removeFromBottom (juce::jmin (r.getHeight(), 10));
    dragHandle.setBounds (r.removeFromBottom (juce::jmin (r.getHeight(), 28)));
    r.removeFromBottom (juce::jmin (r.getHeight(), 10));
    area = r.toFloat();
}

void dynamic::editor::timerCallback()
{
    if (! initialised)
    {
        // The constructor runs before the editor has a parent, so the search for the node
        // component has to wait for a tick and is repeated until it succeeds.
        if (auto* nc = NodeComponent::findEnclosing (getParentComponent()))
        {
            modeSelector.initialiseFromNode (getModeNames(), nc->getNode());
            initialised = true;
        }
    }

    repaint();
}

juce::Colour dynamic::editor::getCurveColour() const
{
    if (auto* nc = NodeComponent::findEnclosing (getParentComponent()))
        return juce::Colour (nc->getColour() == 0 ? 0xffdadadau : nc->getColour());

    return juce::Colours::white.withAlpha ((juce::uint8) 0x99);
}

void dynamic::editor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff262626u));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff060609u));
    g.drawRect (area, 1.0f);

    auto* cable = getCable();

    if (cable == nullptr)
        return;

    const auto inner = juce::Rectangle<float> (area.getX() + 5.0f, area.getY() + 5.0f,
                                               juce::jmax (0.0f, area.getWidth() - 10.0f),
                                               juce::jmax (0.0f, area.getHeight() - 10.0f));
    const auto curveColour = getCurveColour();
    const PixelSnapper snapper (g, *this);

    const int n = cable->getNumClones();
    const double v = cable->getLastInput();
    const double gamma = cable->getGamma();
    const auto mode = (unsigned int) cable->getLogic().getModeIndex();

    auto yOf = [&] (int i)
    {
        // The y axis points down, hence 1 minus the value: in a plot 140 high, 0.25 lies 105 below
        // the top edge.
        return inner.getY() + (float) (1.0 - getValue (mode, i, n, v, gamma)) * inner.getHeight();
    };

    const auto faint = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    // The limits start reversed, so the first clone sets both. Without clones, or with equal
    // values, maxY does not exceed minY and the band is left out.
    float minY = (float) getHeight(), maxY = 0.0f;

    // One value per clone, drawn and kept: "Random" draws a new number on every call.
    std::vector<float> ys;
    ys.reserve ((size_t) juce::jmax (0, n));

    g.setColour (faint);

    for (int i = 0; i < n; ++i)
    {
        const auto y = yOf (i);
        ys.push_back (y);
        snapper.fillHorizontal (g, y, inner.getX(), inner.getRight());
        minY = juce::jmin (minY, y);
        maxY = juce::jmax (maxY, y);
    }

    if (maxY > minY)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x05));
        g.fillRect (juce::Rectangle<float> (inner.getX(), minY, inner.getWidth(), maxY - minY));
    }

    // A single clone has its line by now; going on would divide by n - 1 = 0.
    if (n < 2)
        return;

    // The first and last columns lie on the plot's edges: five clones over a width of 140 are 35
    // apart.
    const auto step = inner.getWidth() / (float) (n - 1);
    juce::Path curve;

    for (int k = 0; k < n; ++k)
    {
        const auto x = inner.getX() + (float) k * step;
        const juce::Point<float> p (x, ys[(size_t) k]);

        g.setColour (faint);
        snapper.fillVertical (g, x, inner.getY(), inner.getBottom());

        if (k == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);

        g.setColour (curveColour);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (p));
    }

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}

} // namespace vantra::duplilogic
