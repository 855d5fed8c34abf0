/*
 * Shows a locked container as a small box with a button, a name, a lock icon and, for some
 * containers, a drag handle. The constructor collects the outside connections and creates the
 * handle before it sets the size, because resized() lays out both the handle and the icons. The
 * height left above the handle drives the rest of the layout: button, lock, text margins and the
 * published cable offsets all derive from it.
 */
#include "nodegraph/ui/LockedContainerExtraComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "update/ValueTreeHelpers.h"

#include <cmath>

namespace vantra
{

LockedContainerExtraComponent::LockedContainerExtraComponent (NodeBase* container, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<NodeBase> (container, updater),
      gotoButton ("goto", nullptr, *this)
{
    lockIcon = createPath ("lock");

    gotoButton.setTooltip ("Open the locked container");
    gotoButton.onClick = [this]
    {
        // The graph is looked up at click time, as the component has no parent yet during
        // construction. Without a graph or a node the click does nothing.
        if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
            if (auto* n = getObject())
                graph->setCurrentRootNode (n, true, true);
    };

    addAndMakeVisible (gotoButton);
    stop();

    initConnections();

    if (ModulationSourceBaseComponent::findLockedModulationSource (container) != nullptr)
    {
        // The handle must exist before setSize(), which calls resized() at once; otherwise it
        // would be left without bounds.
        dragHandle = std::make_unique<ModulationSourceBaseComponent> (updater);
        addAndMakeVisible (*dragHandle);
        setSize (widthWithHandle, heightWithHandle);
    }
    else
    {
        setSize (widthWithoutHandle, heightWithoutHandle);
    }
}

LockedContainerExtraComponent::~LockedContainerExtraComponent()
{
    // Destroys the handle first; by declaration order it would outlive gotoButton and connections.
    dragHandle = nullptr;
}

bool LockedContainerExtraComponent::isLockedContainer (NodeBase* n)
{
    return n != nullptr && NodeBoxLayout::isLockedContainer (*n);
}

void LockedContainerExtraComponent::initConnections()
{
    // Cleared before the null check, so a call without a node leaves an empty list instead of
    // stale trees.
    connections.clear();

    auto* n = getObject();

    if (n == nullptr)
        return;

    const auto containerTree = n->getValueTree();

    // The automated parameters of nodes inside (not the container's own ones).
    struct Target
    {
        juce::String nodeId, parameterId;
    };

    juce::Array<Target> targets;

    kobu::valuetree::Helpers::forEach (containerTree, [&] (const juce::ValueTree& t)
    {
        if (t.hasType ("Parameter") && (bool) t["Automated"])
        {
            // A parameter's grandparent is its node, as the parameter sits in a list inside the
            // node's tree.
            const auto owner = t.getParent().getParent();

            if (owner.isValid() && owner != containerTree)
                targets.add ({ owner["ID"].toString(), t["ID"].toString() });
        }

        return false;
    });

    if (targets.isEmpty())
        return;

    // The connections wanted lie outside the container, so the search starts at the topmost tree.
    // If the container is itself the top, the isAChildOf() test below rejects everything and the
    // list stays empty.
    auto top = containerTree;

    while (top.getParent().isValid())
        top = top.getParent();

    for (const auto& target : targets)
    {
        kobu::valuetree::Helpers::forEach (top, [&] (const juce::ValueTree& t)
        {
            if (t.hasType ("Connection") && t["NodeId"].toString() == target.nodeId
                && t["ParameterId"].toString() == target.parameterId
                && ! t.isAChildOf (containerTree))
                connections.add (t);

            return false;
        });
    }
}

juce::Path LockedContainerExtraComponent::createPath (const juce::String& id) const
{
    // resized() asks for "lock" on each layout, so a plain add would make the list grow. An
    // unknown id is recorded too, but gets an empty path.
    iconIds.addIfNotAlreadyThere (id);
    juce::Path p;

    if (id == "goto")
    {
        // An arrow that points into a box.
        juce::Path outline;
        outline.startNewSubPath (60.0f, 10.0f);
        outline.lineTo (90.0f, 10.0f);
        outline.lineTo (90.0f, 90.0f);
        outline.lineTo (10.0f, 90.0f);
        outline.lineTo (10.0f, 60.0f);
        outline.startNewSubPath (10.0f, 10.0f);
        outline.lineTo (58.0f, 58.0f);
        outline.startNewSubPath (30.0f, 58.0f);
        outline.lineTo (58.0f, 58.0f);
        outline.lineTo (58.0f, 30.0f);
        // The icon is filled when drawn, so the open lines are turned into a solid outline here.
        juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, outline);
    }
    else if (id == "lock")
    {
        // A padlock: a shackle over a body.
        p.addRoundedRectangle (0.0f, 45.0f, 100.0f, 75.0f, 10.0f);

        juce::Path shackle;
        // Angles run clockwise from the top, so this is the upper half of an ellipse, with both
        // ends on the body's top edge at y = 45.
        shackle.addCentredArc (50.0f, 45.0f, 32.0f, 35.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        // Stroked into a path of its own, because createStrokedPath() replaces its target's
        // contents and would erase the body.
        juce::Path stroked;
        juce::PathStrokeType (14.0f).createStrokedPath (stroked, shackle);
        p.addPath (stroked);
    }

    return p;
}

int LockedContainerExtraComponent::getContentHeight() const noexcept
{
    const int h = getHeight();

    if (dragHandle == nullptr)
        return h;

    // At 60 pixels high, a 28 pixel handle leaves 32, and the 10 pixel gap leaves 22, the full
    // height of the box without a handle. Both jmin() calls keep the result from going below 0 in
    // a low box.
    const int rest = h - juce::jmin (h, ModulationSourceBaseComponent::defaultHeight);
    return rest - juce::jmin (rest, 10);
}

void LockedContainerExtraComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    if (dragHandle != nullptr)
    {
        const int c = juce::jmin (h, ModulationSourceBaseComponent::defaultHeight);
        dragHandle->setBounds (0, h - c, w, c);
    }

    const int contentHeight = getContentHeight();
    const int m = juce::jmin (w, contentHeight);
    gotoButton.setBounds (3, 3, juce::jmax (0, m - 6), juce::jmax (0, contentHeight - 6));

    // The lock gets only the width the button leaves. At 256 x 60, m and n are both 22: the button
    // is 16 pixels square and the lock's area starts at x = 239, 12 pixels square.
    const int n = juce::jmin (w - m, contentHeight);
    // Built anew each time, since an earlier layout may have cleared it for lack of room.
    lockIcon = createPath ("lock");
    kobu::PathFactory::scalePath (lockIcon, { (float) (w - n + 5), 5.0f, (float) juce::jmax (0, n - 10), (float) juce::jmax (0, contentHeight - 10) });

    if (n - 10 <= 0 || contentHeight - 10 <= 0)
        lockIcon.clear();

    // Adding w / 2 to the first offset gives about contentHeight + 10, and adding h to the second
    // gives 9, so the point stays just right of the button at any size. At 256 x 60 the offsets
    // are -96 and -51.
    getProperties().set ("circleOffsetX", contentHeight - w / 2 + 10);
    getProperties().set ("circleOffsetY", 9 - h);
}

juce::String LockedContainerExtraComponent::getText() const
{
    if (auto* n = getObject())
        return "Locked " + pathToString (n->getPath());

    return {};
}

juce::Rectangle<int> LockedContainerExtraComponent::getTextArea() const noexcept
{
    const int w = getWidth();
    // Reads the handle's actual height, so it agrees with getContentHeight() only once resized()
    // has placed the handle.
    const int contentHeight = dragHandle != nullptr ? getHeight() - juce::jmin (getHeight(), dragHandle->getHeight() + 10) : getHeight();
    // The text keeps twice the content height free at both ends, so that it stays centred in
    // the box clear of the button and the lock.
    const int x = juce::jmin (w, 2 * contentHeight);
    // At 256 x 60 the text starts at x = 44 and is 168 wide; at 128 x 22 only 40 remain.
    const int rest = w - x;
    return { x, 0, rest - juce::jmin (rest, 2 * contentHeight), contentHeight };
}

bool LockedContainerExtraComponent::showsText() const
{
    const auto text = getText();
    // Must match the font in paint(), or the measured width would not be that of the drawn text.
    const auto font = kobu::StaticTypefaces::getRegularFont (13.0f);
    return text.isNotEmpty() && getTextArea().getWidth() > (int) std::ceil (font.getStringWidthFloat (text)) + 10;
}

void LockedContainerExtraComponent::paint (juce::Graphics& g)
{
    // The cast selects the 8-bit alpha overload, where 0x33 is 20 percent; the text and the lock
    // share this colour.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));

    if (showsText())
    {
        g.setFont (kobu::StaticTypefaces::getRegularFont (13.0f));
        g.drawText (getText(), getTextArea(), juce::Justification::centred, true);
    }

    if (! lockIcon.isEmpty())
        g.fillPath (lockIcon);
}

} // namespace vantra
