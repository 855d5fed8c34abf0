/*
 * Fills, lays out and draws the rows of the viewer. A change of the slot list reaches
 * slotListChanged, which sets one atomic flag per kind; handleAsyncUpdate then turns the set flags
 * into rebuildItems calls, at once on the message thread or posted from another one. A rebuild
 * replaces the rows of a single kind and ends in resized(), which stacks the cables above the
 * signal slots. Rows read their count and value from the slot while painting, so a plain repaint
 * is enough to bring them up to date.
 */
#include "nodegraph/routing/ui/GlobalRoutingViewer.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"

namespace vantra::routing
{

namespace
{
    constexpr int headerHeight = 24;
    constexpr int rowHeight = 28;
} // namespace

//==============================================================================
GlobalRoutingManager::DebugComponent::Item::Item (GlobalRoutingManager::SlotBase::Ptr s)
    : slot (std::move (s))
{
    addAndMakeVisible (gotoButton);
}

juce::String GlobalRoutingManager::DebugComponent::Item::getConnectionText (int n)
{
    if (n == 0)
        return "(no connection)";

    if (n == 1)
        return "(1 connection)";

    return "(" + juce::String (n) + " connections)";
}

// The row holds its slot by the base type, so the casts find out the kind. A slot that is neither
// a cable nor a signal counts as 0 and reads "(no connection)".
int GlobalRoutingManager::DebugComponent::Item::getNumConnections() const
{
    if (auto* cable = dynamic_cast<GlobalRoutingManager::Cable*> (slot.get()))
        return cable->getTargetList().size();

    if (auto* signal = dynamic_cast<GlobalRoutingManager::Signal*> (slot.get()))
        return signal->getTargetList().size();

    return 0;
}

void GlobalRoutingManager::DebugComponent::Item::paintBackground (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto fill = bounds.reduced (1.0f);
    // The 1 pixel line is centred 1.5 pixels inside the row, so its outer edge falls on the edge
    // of the fill, 1 pixel inside.
    const auto outline = bounds.reduced (1.5f);
    const auto corner = juce::jmin (fill.getWidth(), fill.getHeight()) * 0.5f;

    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (fill, corner);
    g.setColour (juce::Colour (0xff060609));
    g.drawRoundedRectangle (outline, corner, 1.0f);
}

// The circle takes a square at the left end and the text starts right after it. In a row 28 high
// the ring is 14 across, the dot inside it 8, and the text begins at x = 28. The colour set for
// the circle stays in force for the text.
void GlobalRoutingManager::DebugComponent::Item::paintSlot (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto m = juce::jmin (w, h);

    g.setColour (juce::Colour ((juce::uint32) GlobalRoutingNodeBase::getColourForId (slot->id)));
    g.drawEllipse ({ 7.0f, 7.0f, juce::jmax (m - 14.0f, 0.0f), juce::jmax (h - 14.0f, 0.0f) }, 1.0f);
    g.fillEllipse ({ 10.0f, 10.0f, juce::jmax (m - 20.0f, 0.0f), juce::jmax (h - 20.0f, 0.0f) });
    g.drawText (slot->id + " " + getConnectionText (getNumConnections()), juce::Rectangle<float> (m, 0.0f, w - m, h),
                juce::Justification::centredLeft, true);
}

void GlobalRoutingManager::DebugComponent::SignalItem::paint (juce::Graphics& g)
{
    paintBackground (g);
    paintSlot (g);
}

// The bar is at most 100 wide before its margins and ends ahead of the square kept for the goto
// button. For a 500 x 28 row, l is 444 and b is 100, which gives a frame at x = 381 that is 82
// wide and 10 high; it ends at 463, 9 pixels before the button's square at 472.
juce::Rectangle<float> GlobalRoutingManager::DebugComponent::CableItem::getBarFrame (float w, float h)
{
    const auto l = juce::jmax (w - 2.0f * h, 0.0f);
    const auto b = juce::jmin (l, 100.0f);
    return { h + l - b + 9.0f, 9.0f, juce::jmax (b - 18.0f, 0.0f), juce::jmax (h - 18.0f, 0.0f) };
}

// The fill is never narrower than it is high, so its rounded ends keep their shape at low values,
// and never wider than the inside of the frame. For an 82 x 10 frame the inside is 76 x 4: a value
// of 0 gives 4, 0.5 gives 38 and 2 gives 76.
float GlobalRoutingManager::DebugComponent::CableItem::getBarFillWidth (juce::Rectangle<float> frame, double value)
{
    const auto iw = juce::jmax (frame.getWidth() - 6.0f, 0.0f);
    const auto ih = juce::jmax (frame.getHeight() - 6.0f, 0.0f);
    return juce::jmin (iw, juce::jmax (iw * (float) value, ih));
}

void GlobalRoutingManager::DebugComponent::CableItem::paint (juce::Graphics& g)
{
    paintBackground (g);
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    paintSlot (g);

    auto* cable = dynamic_cast<GlobalRoutingManager::Cable*> (&getSlot());

    if (cable == nullptr)
        return;

    const auto frame = getBarFrame ((float) getWidth(), (float) getHeight());
    const auto ih = juce::jmax (frame.getHeight() - 6.0f, 0.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (frame, frame.getHeight() * 0.5f, 1.0f);
    g.fillRoundedRectangle ({ frame.getX() + 3.0f, 12.0f, getBarFillWidth (frame, cable->getValue()), ih }, ih * 0.5f);
}

void GlobalRoutingManager::DebugComponent::Item::resized()
{
    const int w = getWidth(), h = getHeight(), m = juce::jmin (w, h);
    gotoButton.setBounds (w - m + 5, 5, juce::jmax (m - 10, 0), juce::jmax (h - 10, 0));
}

//==============================================================================
GlobalRoutingManager::DebugComponent::DebugComponent (kobu::MainController& mc)
    : EditorBase (GlobalRoutingManager::getOrCreate (mc)),
      kobu::PooledUIUpdater::SimpleTimer (mc.getGlobalUIUpdater(), true),
      kobu::ControlledObject (&mc)
{
    setName ("Global Routing Viewer");
    setSize (500, 300);

    auto& broadcaster = manager->slotListBroadcaster;
    broadcaster.pruneInvalidListeners();
    broadcaster.addListener (*this, [] (GlobalRoutingManager::DebugComponent& v, GlobalRoutingManager::SlotType type, const juce::StringArray&)
    {
        v.slotListChanged (type);
    });

    // The announcement keeps only the kind that changed last: show both kinds from the start.
    slotListChanged (GlobalRoutingManager::SlotType::Cable);
    slotListChanged (GlobalRoutingManager::SlotType::Signal);
}

GlobalRoutingManager::DebugComponent::~DebugComponent()
{
    // The listener goes first: an announcement that came after cancelPendingUpdate() could post a
    // new update for a component that is being destroyed.
    manager->slotListBroadcaster.removeListener (*this);
    cancelPendingUpdate();
    stop();
}

void GlobalRoutingManager::DebugComponent::slotListChanged (GlobalRoutingManager::SlotType type)
{
    (type == GlobalRoutingManager::SlotType::Cable ? cablesChanged : signalsChanged).store (true);

    // Announcements of other threads are rebuilt later, on the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void GlobalRoutingManager::DebugComponent::handleAsyncUpdate()
{
    // The flag is cleared before the rebuild, not after it, so an announcement that arrives during
    // the rebuild sets it again and is not lost. Several announcements before this point cost one
    // rebuild per kind.
    if (cablesChanged.exchange (false))
        rebuildItems (GlobalRoutingManager::SlotType::Cable);

    if (signalsChanged.exchange (false))
        rebuildItems (GlobalRoutingManager::SlotType::Signal);
}

// Deletes the old rows of the kind first, so a pointer taken from getItem() does not outlive a
// rebuild. An id whose slot is gone by the time it is looked up gets no row.
void GlobalRoutingManager::DebugComponent::rebuildItems (GlobalRoutingManager::SlotType type)
{
    auto& items = type == GlobalRoutingManager::SlotType::Cable ? cableItems : signalItems;
    items.clear();

    for (const auto& id : manager->getIdList (type))
    {
        if (auto slot = manager->findSlotBase (id, type))
        {
            if (type == GlobalRoutingManager::SlotType::Cable)
                addAndMakeVisible (items.add (new CableItem (slot)));
            else
                addAndMakeVisible (items.add (new SignalItem (slot)));
        }
    }

    // The new rows have no bounds yet and the viewer's own size has not changed, so the layout has
    // to be run by hand.
    resized();
    repaint();
}

int GlobalRoutingManager::DebugComponent::getNumItems (GlobalRoutingManager::SlotType type) const
{
    return (type == GlobalRoutingManager::SlotType::Cable ? cableItems : signalItems).size();
}

// Gives null for an index out of range, as OwnedArray does.
GlobalRoutingManager::DebugComponent::Item* GlobalRoutingManager::DebugComponent::getItem (GlobalRoutingManager::SlotType type, int index) const
{
    return (type == GlobalRoutingManager::SlotType::Cable ? cableItems : signalItems)[index];
}

void GlobalRoutingManager::DebugComponent::resized()
{
    auto area = getLocalBounds();

    // Both calls cut from the same area, so the signals start where the cables stop: with two
    // cables the signal header begins at 24 + 2 * 28 = 80. An empty kind takes no space and keeps
    // its old header area, which is why paint() tests for rows before it draws a title.
    auto layout = [&area] (juce::OwnedArray<Item>& items, juce::Rectangle<float>& header)
    {
        if (items.isEmpty())
            return;

        header = area.removeFromTop (headerHeight).toFloat();

        for (auto* item : items)
            item->setBounds (area.removeFromTop (rowHeight));
    };

    layout (cableItems, cableHeaderArea);
    layout (signalItems, signalHeaderArea);
}

void GlobalRoutingManager::DebugComponent::paint (juce::Graphics& g)
{
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));

    if (! cableItems.isEmpty())
        g.drawText ("Global Cables", cableHeaderArea, juce::Justification::centred, true);

    if (! signalItems.isEmpty())
        g.drawText ("Global Signal Slots", signalHeaderArea, juce::Justification::centred, true);
}

} // namespace vantra::routing
