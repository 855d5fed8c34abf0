/*
 * Turns a node's "Comment" property into help text that can be measured and drawn, and tells
 * listeners how much room it takes. A property listener feeds propertyChanged(); commentChanged()
 * makes a markdown renderer and passes its size to setHelpSize(), and render() later draws with
 * that same renderer. The collapsed flag, which the extent, the drawing and the button share,
 * swaps the text for a small button. The Registry keeps one manager per node, found by the node's
 * address.
 */
#include "nodegraph/ui/HelpManager.h"
#include "nodegraph/ui/PropertyHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/ProjectDocDatabaseHolder.h"
#include "nodegraph/container/SerialNode.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/NodeComponent.h"

namespace vantra
{

//==============================================================================
HelpManager& HelpManager::Registry::getFor (NodeBase& n)
{
    // Entries of nodes that are gone are dropped first, so that a new node at a freed
    // address never meets the help of the old one.
    for (auto it = helps.begin(); it != helps.end();)
        it = it->second->getNode() == nullptr ? helps.erase (it) : std::next (it);

    // For a new node this inserts a null entry, which is filled just below.
    auto& help = helps[&n];

    if (help == nullptr)
        help = std::make_unique<HelpManager> (n);

    return *help;
}

HelpManager* HelpManager::Registry::find (const NodeBase& n) const
{
    const auto it = helps.find (&n);
    // The address alone is not enough: the entry of a deleted node stays until the next getFor(),
    // so the manager's own node must match as well.
    return it != helps.end() && it->second->getNode() == &n ? it->second.get() : nullptr;
}

//==============================================================================
HelpManager::HelpManager (NodeBase& n)
    : kobu::ControlledObject (n.getMainController(), true),
      node (&n)
{
    // The callback comes asynchronously, so for a while after an edit lastText and the size still
    // belong to the old comment.
    commentListener.setCallback (n.getValueTree(), { "Comment", "NodeColour" }, kobu::valuetree::Asynchronously,
                                 [this] (const juce::Identifier& id, const juce::var& v) { propertyChanged (id, v); });
}

HelpManager::~HelpManager()
{
    // Cancelled first, because its callback captures this and uses the button, the renderer and
    // the listeners released below.
    commentListener.cancel();

    // The manager owns the button but not the component that holds it, so the button is taken out
    // before it is destroyed.
    if (commentButton != nullptr)
        if (auto* parent = commentButton->getParentComponent())
            parent->removeChildComponent (commentButton.get());

    listeners.clear();
    renderer = nullptr;
}

// Listeners that no longer exist are skipped here, not removed from the list.
template <class F>
void HelpManager::callListeners (F&& f)
{
    for (auto& l : listeners)
        if (auto* listener = l.get())
            f (*listener);
}

void HelpManager::propertyChanged (const juce::Identifier& id, const juce::var& value)
{
    // Just two properties are registered, so whatever is not the colour is the comment.
    if (id == juce::Identifier ("NodeColour"))
        colourChanged (value);
    else
        commentChanged (value.toString());
}

void HelpManager::colourChanged (const juce::var& value)
{
    colour = PropertyHelpers::getColourFromVar (value);

    // A value with a zero alpha byte counts as no colour: 0x00ff0000 gives the default, 0xffff0000
    // is kept.
    if (colour < 0x1000000u)
        colour = defaultColour;

    // A colour does not alter the text's size, so the listeners only repaint and need no new
    // layout.
    if (renderer != nullptr)
    {
        renderer->setStyleData (getStyle());
        callListeners ([] (Listener& l) { l.repaintHelp(); });
    }
}

kobu::MarkdownLayout::StyleData HelpManager::getStyle() const
{
    // Text and headlines in the node's colour, at the size of node help.
    kobu::MarkdownLayout::StyleData style;
    style.fontSize = 15.0f;
    style.textColour = juce::Colour (colour);
    style.headlineColour = juce::Colour (colour);
    return style;
}

void HelpManager::commentChanged (const juce::String& newComment)
{
    lastText = newComment;
    updateCommentTooltip();

    if (commentButton != nullptr)
        commentButton->setVisible (collapsed && lastText.isNotEmpty());

    // The width has to be known first, since the height depends on where the lines wrap.
    const auto newWidth = getCommentWidth (lastText);
    auto newHeight = 0.0f;

    if (lastText.isNotEmpty())
    {
        // The links of a comment are made against the documentation of the node's main
        // controller and resolved in it, as in the documentation preview.
        renderer = std::make_unique<kobu::MarkdownRenderer> (lastText);

        if (auto* mc = getMainController())
            renderer->databaseHolder = &kobu::ProjectDocDatabaseHolder::getFor (*mc);

        renderer->setStyleData (getStyle());
        newHeight = renderer->getHeightForWidth (newWidth);
    }
    else
    {
        // Without a renderer render() draws nothing, and the help's size becomes zero.
        renderer = nullptr;
    }

    setHelpSize (newWidth, newHeight);
}

void HelpManager::setHelpSize (float newWidth, float newHeight)
{
    width = newWidth;
    height = newHeight;
    // The members keep the bare text size; the 30 pixels cover the gap and the insets that
    // render() takes from the width.
    callListeners ([this] (Listener& l) { l.helpChanged (width + 30.0f, height); });
}

void HelpManager::setCommentCollapsed (bool shouldBeCollapsed)
{
    // Neither listeners nor boxes hear of this. A caller that needs the new extent must start the
    // layout itself, as the button's click does with resizeNodes().
    collapsed = shouldBeCollapsed;

    if (commentButton != nullptr)
        commentButton->setVisible (collapsed);
}

juce::Point<float> HelpManager::getHelpExtent() const noexcept
{
    // Collapsed help needs a 30 x 30 square for the button. Expanded, a text of 200 x 80 takes 230
    // x 100; an empty comment takes nothing either way.
    if (collapsed)
        return (width != 0.0f || height != 0.0f) ? juce::Point<float> (30.0f, 30.0f) : juce::Point<float>();

    return height > 0.0f ? juce::Point<float> (width + 30.0f, height + 20.0f) : juce::Point<float>();
}

bool HelpManager::isHelpBelow (const NodeBase& n)
{
    // A serial container that is not vertical sets its children side by side, so the comment goes
    // below the node; in other cases, and without a parent, it goes to the right.
    if (auto* serial = dynamic_cast<SerialNode*> (n.getParentNode()))
        return ! serial->getIsVerticalProperty().getValue();

    return false;
}

juce::Rectangle<int> HelpManager::getBoundsWithoutHelp (juce::Rectangle<int> box) const
{
    if (auto* n = node.get())
    {
        // Rounded as the box rounds the help's room when it adds it (NodeBoxLayout), so that
        // the node's component ends where the room of its comment begins.
        const auto extent = getHelpExtent();

        // A box 430 wide with 230 of help at its right leaves 200 for the node; the result never
        // drops below zero.
        if (isHelpBelow (*n))
            box.setHeight (juce::jmax (0, box.getHeight() - juce::roundToInt (extent.y)));
        else
            box.setWidth (juce::jmax (0, box.getWidth() - juce::roundToInt (extent.x)));

        // A folded node is just its 24 pixel header, whatever height the box has left.
        if ((bool) n->getValueTree().getProperty ("Folded"))
            box.setHeight (24);
    }

    return box;
}

void HelpManager::render (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (renderer == nullptr || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    if (collapsed)
    {
        // Only the button's place is set here, as it is a component that paints itself: a room of
        // 30 x 30 gives it 24 x 24.
        const auto buttonArea = area.reduced (3.0f).toNearestInt();

        if (commentButton != nullptr && commentButton->getBounds() != buttonArea)
            commentButton->setBounds (buttonArea);

        return;
    }

    // The 10 pixel gap lies on the side that faces the node. For help at the right, this gap and
    // the two 10 pixel insets below make up the 30 of getHelpExtent(), so the text gets exactly
    // the width it was measured for.
    if (auto* n = node.get(); n != nullptr && isHelpBelow (*n))
        area.removeFromTop (juce::jmin (10.0f, area.getHeight()));
    else
        area.removeFromLeft (juce::jmin (10.0f, area.getWidth()));

    // The default colour is replaced by black for the background; either one is laid on at about a
    // tenth of full opacity.
    const auto background = colour == defaultColour ? juce::Colours::black : juce::Colour (colour);
    g.setColour (background.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (area, 2.0f);

    // No visible area: every element is drawn, cut to the help's area.
    renderer->draw (g, {}, { area.getX() + 10.0f, area.getY() + 10.0f,
                             juce::jmax (0.0f, area.getWidth() - 20.0f), juce::jmax (0.0f, area.getHeight() - 20.0f) });
}

void HelpManager::holdCommentButtonIn (juce::Component& holder, bool commentsShown)
{
    if (commentButton != nullptr)
        if (auto* p = commentButton->getParentComponent())
            p->removeChildComponent (commentButton.get());

    auto* n = node.get();

    // Read from the tree and not from lastText, which follows the property only after a delay.
    if (n == nullptr || n->getValueTree()["Comment"].toString().isEmpty())
        return;

    initCommentButton();
    // addChildComponent() leaves the visibility alone; the next call sets it from the collapsed
    // flag.
    holder.addChildComponent (*commentButton);
    setCommentCollapsed (! commentsShown);
}

void HelpManager::initCommentButton()
{
    if (commentButton == nullptr)
    {
        commentButton = std::make_unique<kobu::KobuShapeButton> ("comment", nullptr, *this);
        commentButton->onClick = [this]
        {
            // The graph measures the boxes again with the help expanded.
            auto* parent = commentButton->getParentComponent();
            setCommentCollapsed (false);

            // Walks up from the button's holder to the nearest graph and stops there. With no
            // graph above, only the flag and the button change.
            for (auto* c = parent; c != nullptr; c = c->getParentComponent())
                if (auto* graph = dynamic_cast<DspNetworkGraph*> (c))
                {
                    graph->resizeNodes();
                    break;
                }
        };

        updateCommentTooltip();
    }

    commentButton->setVisible (collapsed);
}

void HelpManager::updateCommentTooltip()
{
    if (commentButton != nullptr)
        commentButton->setTooltip (getCommentTooltip (lastText));
}

juce::String HelpManager::getCommentTooltip (const juce::String& comment)
{
    juce::StringArray lines;
    lines.addLines (comment);

    // An empty comment has no first line, and StringArray then gives an empty string. "Gain stage"
    // followed by a second line becomes "Gain stage [...] (click to show full content)".
    auto text = lines[0];

    if (lines.size() > 1)
        text << " [...] (click to show full content)";

    return text;
}

float HelpManager::getCommentWidth (const juce::String& comment)
{
    if (comment.isEmpty())
        return 0.0f;

    juce::StringArray lines;
    lines.addLines (comment);

    const auto font = kobu::StaticTypefaces::getDefaultFont (14.0f);
    auto w = 0.0f;

    for (const auto& line : lines)
        w = juce::jmax (w, font.getStringWidthFloat (line) + 10.0f);

    // Lines of 120 and 180 pixels give 190, unless maxWidth is smaller; longer lines then wrap.
    // The raw text is measured, so markdown signs count too.
    return juce::jmin (maxWidth, w);
}

// The name is ignored: every id gives the same icon.
juce::Path HelpManager::createPath (const juce::String&) const
{
    // A speech bubble with three text lines.
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 100.0f, 70.0f, 12.0f);
    p.startNewSubPath (20.0f, 70.0f);
    p.lineTo (15.0f, 95.0f);
    p.lineTo (42.0f, 70.0f);
    p.closeSubPath();

    for (int i = 0; i < 3; ++i)
        p.addRectangle (18.0f, 16.0f + (float) i * 15.0f, i == 2 ? 40.0f : 64.0f, 7.0f);

    // Even-odd filling makes the three bars holes in the bubble instead of merging them with it.
    p.setUsingNonZeroWinding (false);
    return p;
}

} // namespace vantra
