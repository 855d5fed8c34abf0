/*
 * Gives the popups their shared behaviour: a parsed markdown sheet below a top strip, and closing
 * once an expansion has been loaded. The constructor registers with the expansion handler and the
 * destructor unregisters. setContent() measures the sheet and sets the size, and getMarkdownArea()
 * later derives the matching drawing area from that size.
 */
#include "ui/panels/ExpansionPopupBase.h"

#include "frontend/controller/MainController.h"
#include "markdown/ui/ProjectDocDatabaseHolder.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"

namespace kobu
{

ExpansionPopupBase::ExpansionPopupBase (MainController* mc)
    : ControlledObject (mc)
{
    setName ("Edit expansion");

    if (auto* h = getHandler())
        h->addListener (this);
}

ExpansionPopupBase::~ExpansionPopupBase()
{
    if (auto* h = getHandler())
        h->removeListener (this);

    masterReference.clear();
}

ExpansionHandler* ExpansionPopupBase::getHandler()
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getExpansionHandler() : nullptr;
}

void ExpansionPopupBase::expansionPackLoaded (Expansion*)
{
    juce::WeakReference<ExpansionPopupBase> safeThis (this);

    // Closing is deferred so that it doesn't happen inside the handler's own notification; the
    // weak reference covers a popup deleted in the meantime.
    juce::MessageManager::callAsync ([safeThis]
    {
        auto* popup = safeThis.get();

        if (popup == nullptr)
            return;

        if (auto* tilePopup = popup->findParentComponentOfClass<FloatingTilePopup>())
            if (auto* tile = tilePopup->findParentComponentOfClass<FloatingTile>())
                if (auto* root = tile->getRoot())
                    root->closePopup (tilePopup);
    });
}

juce::Rectangle<int> ExpansionPopupBase::getMarkdownArea() const
{
    // With a size of 500 by 300 and a top height of 50, the sheet gets x 10, y 60, width 480 and
    // height 230.
    const int t = juce::jmin (getHeight(), topHeight);
    return { 10, t + 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - t - 20) };
}

void ExpansionPopupBase::paint (juce::Graphics& g)
{
    const auto area = getMarkdownArea();
    renderer.draw (g, area, area.toFloat());
}

void ExpansionPopupBase::resized()
{
    renderer.updateCreatedComponents();
}

void ExpansionPopupBase::setContent (const juce::String& text, int width, int topHeightToUse)
{
    markdownText = text;

    // Links in the report (an expansion's name may hold one) resolve against the product's
    // documentation, as everywhere else in the interface.
    if (auto* mc = getMainController())
        renderer.databaseHolder = &ProjectDocDatabaseHolder::getFor (*mc);

    renderer.setText (text);
    renderer.setTargetComponent (this);
    renderer.parse();

    // Measured at the width left after both margins, so a 230 pixel sheet under a 50 pixel strip
    // gives a height of 300.
    const auto m = renderer.getHeightForWidth ((float) (width - 20));
    setSize (width, topHeightToUse + (int) m + 20);
}

} // namespace kobu
