/*
 * Draws a tile's own surface and places what lies on it: the panel, the fold button and the close
 * button. resized() picks the button bounds from the fold state and the kind of parent container,
 * and leaves titleLeft and titleRight behind for paint(), which fits the title between them. So a
 * change of fold state or parent needs resized() before the next repaint. Mouse enter and exit
 * only trigger repaints, since paint() reads the hover state of a folded tile itself.
 */
#include "ui/tiles/FloatingTile.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/FloatingTabComponent.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/ScriptInterfaceMarker.h"

#include <cmath>

/*  A tile's painting, the layout of its children and its mouse handling. */

namespace kobu
{

namespace floatingTileHelpers
{
    // c itself is not examined, only its ancestors.
    bool liesInScriptContent (const juce::Component& c)
    {
        return c.findParentComponentOfClass<ScriptInterfaceMarker>() != nullptr;
    }
}

//==============================================================================
// Painting and layout

void FloatingTile::paint (juce::Graphics& g)
{
    auto* panel = getCurrentContent();

    if (isOpaque())
    {
        juce::Colour c;

        if (floatingTileHelpers::liesInScriptContent (*this) || findParentComponentOfClass<FloatingTilePopup>() != nullptr)
        {
            // An opaque component must fill every pixel, so only a fully solid panel colour is
            // used. A missing panel gives the transparent default colour, which falls back to dark
            // grey too.
            const auto bg = panel != nullptr ? panel->getColour (FloatingTileContent::ColourHolder::bgColour) : juce::Colour();
            c = bg.getAlpha() == 0xff ? bg : juce::Colour (0xff222222);
        }
        else
        {
            c = isRootTile() ? juce::Colour (0xff666666) : juce::Colour (0xff414141);
        }

        g.fillAll (c);
    }

    if (isFolded())
    {
        if (auto* r = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer); r != nullptr && ! r->stacksVertically())
        {
            if (isMouseOverOrDragging (true))
                g.fillAll (juce::Colour (0x08ffffff));

            auto icon = getIcon();

            if (! icon.isEmpty())
            {
                // Starts at y = 19, just below the 17-pixel area that the border in resized()
                // leaves for the fold button of a folded VerticalTile child.
                PathFactory::scalePath (icon, { 1.0f, 19.0f, 14.0f, 14.0f });
                g.setColour (juce::Colour (0x33ffffff));
                g.fillPath (icon);
            }
        }
    }

    if (showTitle())
    {
        const auto bandHeight = juce::jmin (getHeight(), titleBarHeight);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff222222), 0.0f, 0.0f,
                                                 juce::Colour (0xff151515), 0.0f, 16.0f, false));
        g.fillRect (0, 0, getWidth(), bandHeight);

        g.setColour (juce::Colour (0x08ffffff));
        g.drawRect (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, bandHeight - 4), 1);

        // A tile 80 wide with both buttons has 62 - 16 = 46 pixels and shows its title; at 70 wide
        // 36 remain and the band stays blank.
        if (titleRight - titleLeft > 40 && panel != nullptr)
        {
            g.setColour (juce::Colour (0xccffffff));
            g.setFont (StaticTypefaces::getDefaultFont (14.0f));
            g.drawText (panel->getDisplayTitle(), titleLeft, 0, titleRight - titleLeft, titleBarHeight,
                        juce::Justification::centred, true);
        }
    }
}

void FloatingTile::paintOverChildren (juce::Graphics& g)
{
    if (! closeButtonHovered)
        return;

    g.fillAll (juce::Colour (0x1aff0000));
    g.setColour (juce::Colour (0x4cff0000));
    g.drawRect (getLocalBounds(), 1);
}

void FloatingTile::resized()
{
    if (content == nullptr)
        return;

    setWantsKeyboardFocus (isRootTile());

    const auto folded = layoutData.getFoldState();
    content->setVisible (folded <= 0);

    // The panel covers the whole tile, title band included, in its own units.
    auto scale = 1.0f;

    if (content->isTransformed())
    {
        const auto t = content->getTransform();
        // For a panel scaled by 2, a 400-pixel tile gives bounds 200 wide, which the transform
        // draws as 400.
        scale = (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;

        // Written as a negated test so that NaN is caught as well; a quarter turn gives 0 and
        // would divide by zero below.
        if (! (scale > 0.0f) || ! std::isfinite (scale))
            scale = 1.0f;
    }

    content->setBounds (0, 0, (int) ((float) getWidth() / scale), (int) ((float) getHeight() / scale));
    // setBounds() calls resized() only when the size changes, so this call makes the panel lay
    // itself out after a mere fold change too.
    content->resized();

    const auto w = getWidth();
    const auto h = getHeight();

    if (showFoldButton())
    {
        titleLeft = 16;

        juce::Rectangle<int> bounds (0, 0, w, juce::jmin (h, 20));
        // At 200 x 300 the button is 200 x 20, but the border leaves only 17 x 15 pixels at the
        // top left for its shape.
        juce::BorderSize<int> border (1, 1, juce::jmax (0, juce::jmin (h, 22) - 18), juce::jmax (0, w - 18));

        const bool inVerticalTile = dynamic_cast<VerticalTile*> (parentContainer) != nullptr;
        const bool isTabs = dynamic_cast<FloatingTabComponent*> (getCurrentContent()) != nullptr;

        if ((folded > 0 && inVerticalTile) || (isTabs && folded > 0))
        {
            bounds = { 0, 0, juce::jmin (w, 20), h };
            border = juce::BorderSize<int> (1, 1, juce::jmax (0, h - 18), 1);
        }

        if (isTabs && folded <= 0)
        {
            bounds = { 0, 0, juce::jmin (w, 20), juce::jmin (h, 20) };
            border = juce::BorderSize<int> (2);
        }

        foldButton.setBounds (bounds);
        foldButton.setBorderSize (border);
        foldButton.setVisible (true);
    }
    else
    {
        foldButton.setVisible (false);
    }

    titleRight = w;

    auto* panel = getCurrentContent();
    auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (parentContainer);

    const bool placeClose = ! floatingTileHelpers::liesInScriptContent (*this)
                            && dynamic_cast<FloatingTileContainer*> (panel) == nullptr
                            && resizable != nullptr
                            && resizable->isDynamic()
                            && ! (dynamic_cast<EmptyComponent*> (panel) != nullptr && resizable->getNumComponents() == 1)
                            && ! (dynamic_cast<VerticalTile*> (resizable) != nullptr && folded > 0);

    if (placeClose)
    {
        // Tested before the 18 pixels go: at 35 the button starts at x = 17, clear of titleLeft.
        const bool roomForIt = titleRight >= 35;
        titleRight -= 18;
        closeButton.setBounds (titleRight, 0, 16, 16);
        closeButton.setVisible (roomForIt);
    }
    else
    {
        closeButton.setVisible (false);
    }
}

void FloatingTile::mouseEnter (const juce::MouseEvent&)
{
    if (isFolded())
        repaint();
}

void FloatingTile::mouseExit (const juce::MouseEvent&)
{
    if (isFolded())
        repaint();
}

void FloatingTile::mouseDown (const juce::MouseEvent&)
{
    // A press on an empty tile, or on a container's background, has no effect.
}

} // namespace kobu
