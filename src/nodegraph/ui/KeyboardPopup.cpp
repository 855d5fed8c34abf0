/*
 * Shows a popup that lists what can be put into a container of the node graph, previews the
 * selected row and inserts it on request. Entries come from the clipboard, the network's
 * parentless nodes and its factories; the search text, typed or set by a tag, filters them into
 * rows. Selecting a row replaces the preview creator, which builds the node's component, waits for
 * a timer, leaves a snapshot in the popup and drops the component. Insertion is queued on the
 * message thread with weak references, because the popup may be gone when it runs. Rebuilding the
 * list deletes its rows, so row pointers must not be kept across it.
 */
#include "nodegraph/ui/KeyboardPopup.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/NodeFactory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/NodeBoxLayout.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "nodegraph/ui/NodeInsertion.h"
#include "update/SystemOpener.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace vantra
{

namespace
{
    // The default font at height 14. Tags are both measured and drawn with it, so a change here
    // moves their widths and, through them, the width of the popup.
    juce::Font popupBoldFont()          { return kobu::StaticTypefaces::getDefaultFont (14.0f); }

    /** "Menlo" in its embedded stand-in: the platform's monospaced name would be looked up
        among the system's fonts in the plug-in's window.
    */
    juce::Font popupMonospacedFont()
    {
        return juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);
    }

    int textWidth (const juce::Font& f, const juce::String& text)
    {
        // Rounded up, since a width cut down to whole pixels could be narrower than the text and
        // make drawText() shorten it.
        return (int) std::ceil (f.getStringWidthFloat (text));
    }

    juce::Path searchIcon()
    {
        // A magnifier: a ring with a handle.
        juce::Path p;
        juce::Path ring;
        ring.addEllipse (0.0f, 0.0f, 14.0f, 14.0f);
        juce::PathStrokeType (2.5f).createStrokedPath (p, ring);
        juce::Path handle;
        handle.startNewSubPath (12.0f, 12.0f);
        handle.lineTo (19.0f, 19.0f);
        // createStrokedPath() clears its destination first, so the handle is stroked into a path
        // of its own and then added; stroking it into p would wipe out the ring.
        juce::Path stroked;
        juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, handle);
        p.addPath (stroked);
        return p;
    }
} // namespace

juce::String KeyboardPopup::documentationBaseAddress { "https://docs.quillmere.org" };

//==============================================================================
juce::Path KeyboardPopup::Factory::createPath (const juce::String& id) const
{
    iconIds.addIfNotAlreadyThere ("help");

    if (id != "help")
        return {};

    // A question mark in a ring.
    juce::Path outline;
    outline.addEllipse (2.0f, 2.0f, 96.0f, 96.0f);
    outline.startNewSubPath (36.0f, 38.0f);
    outline.cubicTo (36.0f, 20.0f, 64.0f, 20.0f, 64.0f, 38.0f);
    outline.cubicTo (64.0f, 50.0f, 50.0f, 50.0f, 50.0f, 62.0f);

    juce::Path p;
    juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, outline);
    // The dot is added after the stroking, so it is a filled disc; as part of the outline it would
    // become a small ring.
    p.addEllipse (45.0f, 70.0f, 10.0f, 10.0f);
    return p;
}

//==============================================================================
KeyboardPopup::OneLiner::OneLiner (const juce::String& t)
    : text (t)
{
}

void KeyboardPopup::OneLiner::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
    g.setColour (juce::Colours::white);
    g.setFont (popupBoldFont());
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
KeyboardPopup::TagList::Tag::Tag (TagList& p, const juce::String& family, int i)
    : parent (p),
      index (i)
{
    setName (family);
    setSize (textWidth (popupBoldFont(), family) + 25, 28);
    setRepaintsOnMouseActivity (true);
}

juce::Colour KeyboardPopup::TagList::Tag::getColour() const
{
    // The divisor is at least 1, which keeps the division valid without tags. Hues start at 0.2
    // and stay below 0.8: with four tags, index 3 gets 3 / 4 * 0.6 + 0.2 = 0.65. The preview takes
    // its node colour from here too.
    const auto count = juce::jmax (1, parent.getNumTags());
    return juce::Colour::fromHSV ((float) index / (float) count * 0.6f + 0.2f, 0.3f, 1.0f, 1.0f);
}

void KeyboardPopup::TagList::Tag::mouseDown (const juce::MouseEvent&)
{
    parent.toggle (getName());
}

void KeyboardPopup::TagList::Tag::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const auto c = getColour();
    const auto corner = area.getHeight() * 0.5f;

    if (active)
    {
        g.setColour (c);
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colours::black);
    }
    else
    {
        g.setColour (c.withAlpha ((juce::uint8) 0xB2));
        g.drawRoundedRectangle (area, corner, 1.5f);
    }

    g.setFont (popupBoldFont());
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);
}

KeyboardPopup::TagList::TagList (KeyboardPopup& p)
    : popup (p)
{
    // One tag per family, in the order the factories first name them; that order also decides the
    // hues. Each tag adds its width plus a gap of 3, so tags of 60 and 80 make a list 146 wide.
    // The popup takes this sum as its own width.
    const auto families = getFamilies (popup.getNetwork());
    int width = 0;

    for (int i = 0; i < families.size(); ++i)
    {
        auto* t = tags.add (new Tag (*this, families[i], i));
        addAndMakeVisible (t);
        width += t->getWidth() + 3;
    }

    setSize (width, 32);
}

KeyboardPopup::TagList::Tag* KeyboardPopup::TagList::getTag (const juce::String& family) const
{
    for (auto* t : tags)
        if (t->getName() == family)
            return t;

    return nullptr;
}

// Switches the filter to a family, or clears it when that family is already the current one. The
// tag works by filling in the search text, so it matches the family's name anywhere in an entry,
// not just before the dot.
void KeyboardPopup::TagList::toggle (const juce::String& family)
{
    currentTag = currentTag != family ? family : juce::String();
    popup.setSearchText (currentTag);

    for (auto* t : tags)
    {
        // The test for an empty currentTag keeps every tag unlit after the filter was switched
        // off.
        t->active = currentTag.isNotEmpty() && currentTag == t->getName();
        t->repaint();
    }
}

void KeyboardPopup::TagList::resized()
{
    int x = 0;

    for (auto* t : tags)
    {
        t->setTopLeftPosition (x, 2);
        x += t->getWidth() + 3;
    }
}

//==============================================================================
KeyboardPopup::PopupList::Item::Item (PopupList& l, const Entry& e, bool isSelected)
    : selected (isSelected),
      entry (e),
      deleteButton ("delete", this, NodeComponentFactory()),
      list (l)
{
    // The entry type is the index into this array, so the names must stay in the order of the
    // type's values, and a new type needs a name here.
    static const char* iconNames[] = { "clipboard", "oldnode", "newnode" };
    icon = NodeComponentFactory().createPath (iconNames[(int) entry.type]);

    // Only nodes that sit in no container can be deleted from the list; for the other types the
    // button stays hidden.
    if (entry.type == UnusedNode)
        addAndMakeVisible (deleteButton);

    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
}

void KeyboardPopup::PopupList::Item::buttonClicked (juce::Button*)
{
    if (auto* n = list.network.get())
        n->deleteIfUnused (entry.insertText);

    // Rebuilding the entries deletes this row together with the button whose click is still being
    // handled. The rebuild therefore waits for a later message, and the weak reference covers a
    // list that is gone by then.
    juce::WeakReference<PopupList> safeList (&list);

    juce::MessageManager::callAsync ([safeList]
    {
        if (auto* l = safeList.get())
            l->rebuildEntries();
    });
}

// Handles keys while a row has the focus. Arrows change the selection without scrolling the view
// or writing to the search field, which moveSelection() does for keys typed in that field.
// Unhandled keys return false and go on to the parent components.
bool KeyboardPopup::PopupList::Item::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key == juce::KeyPress::returnKey)
    {
        if (auto* s = list.getSelectedItem())
            list.popup.addNodeAndClose (s->entry.insertText);

        return true;
    }

    if (key == juce::KeyPress::downKey || key == juce::KeyPress::upKey)
    {
        const auto rows = list.items.size();
        // Down on the last row gives an index equal to the number of rows, for which the array
        // returns null: this clears the selection and sets selectedIndex to -1. The next Down then
        // reaches row 0, and so does Up.
        const auto index = key == juce::KeyPress::downKey ? juce::jmin (list.selectedIndex + 1, rows)
                                                          : juce::jmax (list.selectedIndex - 1, 0);
        list.setSelected (list.items[index], false);
        return true;
    }

    if (key == juce::KeyPress::F1Key)
        return list.popup.keyPressed (key, this);

    return false;
}

void KeyboardPopup::PopupList::Item::mouseDown (const juce::MouseEvent&)
{
    list.setSelected (this, false);
}

void KeyboardPopup::PopupList::Item::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The viewport scrolls when its content is dragged, so a double click that turned into a drag
    // must not insert a node.
    if (! e.mouseWasDraggedSinceMouseDown())
        list.popup.addNodeAndClose (entry.insertText);
}

void KeyboardPopup::PopupList::Item::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), m = juce::jmin (w, h);
    // The states add up: a selected row under the mouse gets 0.02 + 0.06 = 0.08, and 0.13 while it
    // is pressed. At 0 no background is drawn.
    const auto alpha = (isMouseOver() ? 0.02f : 0.0f) + (isMouseButtonDown() ? 0.05f : 0.0f) + (selected ? 0.06f : 0.0f);

    if (alpha > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) (h / 2));
    }

    // A copy, because scalePath() changes the path it is given and the row may be painted again at
    // another size.
    auto p = icon;
    kobu::PathFactory::scalePath (p, { 6.0f, 6.0f, (float) (m - 12), (float) (h - 12) });

    g.setFont (popupBoldFont());
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0xFF : 0xB2)));
    g.drawText (entry.displayName, juce::Rectangle<int> (m + 13, 3, w - m - 16, h - 6), juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0x99 : 0x4C)));
    g.fillPath (p);
}

void KeyboardPopup::PopupList::Item::resized()
{
    const int w = getWidth(), h = getHeight(), m = juce::jmin (w, h);
    deleteButton.setBounds (w - m + 3, 3, juce::jmax (0, m - 6), juce::jmax (0, h - 6));
}

KeyboardPopup::PopupList::PopupList (KeyboardPopup& p, DspNetwork* n)
    : popup (p),
      network (n)
{
}

// Collects the entries anew, in the order they are listed: the clipboard's node, the nodes without
// a parent, then what the factories offer. Without a network only the clipboard's entry can
// appear.
void KeyboardPopup::PopupList::rebuildEntries()
{
    entries.clear();

    const auto text = popup.clipboard.getText();

    // A text that only holds the marker further on is no node (and no entry).
    if (NodeClipboard::isNodeText (text))
        entries.add ({ Clipboard, text, NodeClipboard::readTree (text)["ID"].toString() });

    if (auto* n = network.get())
    {
        // A node whose tree has no parent belongs to the network but sits in no container. Its id
        // serves both as the label and as the text that addNode() and deleteIfUnused() receive.
        for (int i = 0; i < n->getNumNodes(); ++i)
            if (auto* node = n->getNode (i); node != nullptr && ! node->getValueTree().getParent().isValid())
                entries.add ({ UnusedNode, node->getId(), node->getId() });

        for (const auto& path : getPaths (n))
            entries.add ({ NewNode, path, path });
    }

    rebuildItems (getWidth(), true);
}

// Replaces all rows by those entries whose name contains the search term. An unforced call with an
// unchanged minimum width returns early and keeps the existing rows. The list grows beyond that
// minimum when a name needs more room.
void KeyboardPopup::PopupList::rebuildItems (int newMinimumWidth, bool force)
{
    if (newMinimumWidth == minimumWidth && ! force)
        return;

    items.clear();
    minimumWidth = newMinimumWidth;
    int width = juce::jmax (0, newMinimumWidth);
    const auto font = popupMonospacedFont();

    for (const auto& e : entries)
    {
        if (searchTerm.isNotEmpty() && ! e.displayName.contains (searchTerm))
            continue;

        if (e.displayName == searchTerm)
            selectedIndex = items.size();

        // The new row is not in the array yet while the arguments are evaluated, so items.size()
        // is the index it is about to get.
        auto* item = items.add (new Item (*this, e, selectedIndex == items.size()));
        addAndMakeVisible (item);
        width = juce::jmax (width, textWidth (font, e.displayName) + 20);
    }

    setSize (width, rowHeight * items.size());
    // setSize() triggers a layout only when the size changes. The rows are new even when it does
    // not, and without this call they would keep empty bounds.
    resized();
}

void KeyboardPopup::PopupList::resized()
{
    for (int i = 0; i < items.size(); ++i)
        if (auto* it = items[i])
            it->setBounds (0, rowHeight * i, getWidth(), rowHeight);
}

// Makes a row the selected one and starts its preview; null, or an item that is not in the list,
// clears the selection and the picture. The force flag is for callers that rebuilt the rows, where
// the same index can stand for another entry.
void KeyboardPopup::PopupList::setSelected (Item* item, bool force)
{
    const auto index = items.indexOf (item);

    if (index == selectedIndex && ! force)
        return;

    selectedIndex = index;

    if (item != nullptr && index >= 0)
    {
        // The new creator is complete before the assignment destroys the old one. The old picture
        // stays visible until the new snapshot arrives, unless the row has no node to show.
        auto creator = std::make_unique<ImagePreviewCreator> (popup, item->entry.displayName);
        auto* previewNode = creator->getPreviewNode();
        popup.previewCreator = std::move (creator);

        // A row with no node behind it has no picture: the one of the row before goes.
        if (previewNode == nullptr)
        {
            popup.previewImage = {};
            popup.repaint();
        }

        popup.description = std::make_unique<OneLiner> (previewNode != nullptr ? previewNode->getNodeDescription() : juce::String());
        popup.addAndMakeVisible (*popup.description);
        // The description is a new component without bounds, and the popup's layout is what places
        // it.
        popup.resized();

        juce::WeakReference<PopupList> safeList (this);

        juce::MessageManager::callAsync ([safeList]
        {
            if (auto* l = safeList.get())
                l->resized();
        });
    }
    else
    {
        popup.previewCreator = nullptr;
        popup.previewImage = {};
        popup.repaint();
    }

    for (int i = 0; i < items.size(); ++i)
    {
        if (auto* it = items[i])
        {
            it->selected = i == selectedIndex;
            it->repaint();
        }
    }
}

//==============================================================================
KeyboardPopup::ImagePreviewCreator::ImagePreviewCreator (KeyboardPopup& p, const juce::String& name)
    : popup (p),
      displayName (name)
{
    auto* network = popup.getNetwork();

    if (network == nullptr)
        return;

    // A dot marks a factory path, for which a temporary node has to be made. A name without one is
    // taken as the id of a node the network already has, and that node itself is shown.
    if (displayName.containsChar ('.'))
    {
        // "project" nodes are compiled ones: nothing to show before they are built.
        if (displayName.startsWith ("project"))
            return;

        // The node is made as the network makes any node (prepared when the network is), but
        // into the preview's own holder: it and the nodes it makes inside itself stay out of the
        // network's list of unused nodes and go with the preview.
        NodeBase* created = nullptr;

        {
            // The holder is in force only within this block, so nodes made later go to the network
            // again.
            const DspNetwork::ScopedNodeHolder sh (*network, &holder);
            created = network->create (displayName, {});
        }

        if (created == nullptr)
            return;

        previewNode = created;

        // Whatever the node reported as it was made and prepared is the preview's, not the
        // network's: an error held there would stop the network the popup is shown for.
        for (auto* n : holder.getNodeList())
            network->getErrorHandler().removeError (n);

        // Random values show the node in a typical state.
        auto& random = juce::Random::getSystemRandom();

        // The values go into the node's tree without an undo manager, so previewing leaves no undo
        // steps.
        for (auto p : created->getValueTree().getChildWithName ("Parameters"))
        {
            const auto range = RangeHelpers::getDoubleRange (p).range;
            const auto r = (double) random.nextFloat();
            double v;

            if (range.start == 0.0 && range.end == 1.0 && range.skew == 1.0 && ! RangeHelpers::getDoubleRange (p).inverted)
                v = r;
            else if (range.skew != 1.0)
                v = range.start + (range.end - range.start) * std::exp (std::log (r) / range.skew);
            else
            {
                v = range.start + (range.end - range.start) * r;

                if (range.interval != 0.0)
                    v = kobu::IntervalSteps::truncateToStep (v, range.interval);
            }

            p.setProperty ("Value", v, nullptr);
        }
    }
    else
    {
        previewNode = network->getNodeWithId (displayName);
    }

    if (auto* n = previewNode.get())
    {
        // A container shows its own box; any other node its knobs with its editor.
        if (dynamic_cast<NodeContainer*> (n) != nullptr)
        {
            component = NodeComponent::createFor (n, popup.updater);
        }
        else
        {
            auto box = std::make_unique<DefaultParameterNodeComponent> (n, popup.updater);

            if (auto* wrapper = dynamic_cast<WrapperNode*> (n))
                box->setExtraComponent (wrapper->createExtraComponent (popup.updater));

            component = std::move (box);
        }

        // The component is never shown on screen, so nothing else lays it out, and timerCallback()
        // needs its width and height for the scale. Its position in the graph does not matter
        // here.
        component->setBounds (NodeBoxLayout::getGraphBounds (*n, {}, popup.updater).withZeroOrigin());
        // When the selection moves on before the delay is over, the destructor stops the timer and
        // no snapshot is taken for the skipped row.
        startTimer (snapshotDelayMilliseconds);
    }
}

KeyboardPopup::ImagePreviewCreator::~ImagePreviewCreator()
{
    stopTimer();
    // Done in the body, which runs before any member is destroyed, so the component goes before
    // the node it shows, whatever the order of the members.
    component = nullptr;
}

void KeyboardPopup::ImagePreviewCreator::timerCallback()
{
    // The timer is used once per preview; without this it would keep firing after the component is
    // gone.
    stopTimer();

    if (component == nullptr)
        return;

    auto area = popup.getPreviewArea();

    // Inside a zoomed view the area is measured in that view's coordinates, so the snapshot gets
    // the resolution at which it appears. paint() fits it back into the unscaled area.
    if (auto* zoomable = popup.findParentComponentOfClass<kobu::ZoomableViewport>())
        area = zoomable->getLocalArea (&popup, area);

    // The larger ratio decides, so both sides fit. A component of 400 x 200 in an area of 200 x
    // 200 gives s = 2 and a picture of 200 x 100; one of 100 x 50 gives s = 0.5 and is drawn at
    // twice its size.
    const auto s = juce::jmax ((float) component->getWidth() / juce::jmax (1.0f, area.getWidth()),
                               (float) component->getHeight() / juce::jmax (1.0f, area.getHeight()));

    // A new node is drawn in its family's tag colour, paler.
    if (auto* n = previewNode.get(); n != nullptr && holder.getNodeList().contains (n))
    {
        auto* tag = popup.tagList.getTag (displayName.upToFirstOccurrenceOf (".", false, false));
        const auto c = tag != nullptr ? tag->getColour().withMultipliedSaturation (0.6f) : juce::Colours::transparentBlack;
        // A 64-bit integer keeps the ARGB value positive; with a high alpha it would turn negative
        // in a 32-bit one.
        n->getValueTree().setProperty ("NodeColour", (juce::int64) c.getARGB(), nullptr);
    }

    if (s > 0.0f && component->getWidth() > 0 && component->getHeight() > 0)
        popup.previewImage = component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f / s);

    popup.repaint();
    // The picture is all that is needed from here on, so the component is released at once rather
    // than with the next selection.
    component = nullptr;
}

//==============================================================================
KeyboardPopup::KeyboardPopup (NodeBase* containerNode, int index, kobu::PooledUIUpdater* u, kobu::TextClipboard& c)
    : insertionIndex (index),
      container (containerNode),
      network (containerNode != nullptr ? containerNode->getRootNetwork() : nullptr),
      updater (u),
      clipboard (c),
      tagList (*this),
      list (*this, network.get()),
      helpButton ("help", this, factory)
{
    list.rebuildEntries();

    scrollbarLaf.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    viewport.setLookAndFeel (&scrollbarLaf);
    viewport.setScrollBarThickness (14);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    // The list is a member of the popup, so the viewport is told not to delete it.
    viewport.setViewedComponent (&list, false);

    setName ("Create Node");

    for (auto* child : std::initializer_list<juce::Component*> { &helpButton, &tagList, &searchField, &viewport })
        addAndMakeVisible (child);

    searchField.setFont (popupMonospacedFont());
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    searchField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x8090FFB1));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF90FFB1));
    searchField.setSelectAllWhenFocused (true);
    searchField.addListener (this);
    // Key listeners are asked before the editor's own key handling, which lets keyPressed() take
    // the arrows, Return and F1 while the user types.
    searchField.addKeyListener (this);

    // The size is set after the tag list and scroll bar thickness are known, because the resized()
    // it triggers uses both. The width is that of all tags together.
    setSize (tagList.getWidth(), 324);
    list.rebuildItems (getWidth() / 2 - 14, true);
}

KeyboardPopup::~KeyboardPopup()
{
    // The creator holds a reference to the popup and uses its tag list and preview image, so it
    // goes first. The viewport must let go of scrollbarLaf before that member is destroyed.
    previewCreator = nullptr;
    searchField.removeKeyListener (this);
    viewport.setLookAndFeel (nullptr);
}

// Lists what the factories offer as "family.id". A node offered both as mono and as poly appears
// once, since the two lists are merged per factory; a factory without nodes adds nothing, and so
// gets no tag either.
juce::StringArray KeyboardPopup::getPaths (DspNetwork* n)
{
    juce::StringArray paths;

    if (n == nullptr)
        return paths;

    for (auto* f : n->getFactories())
    {
        const auto family = f->getId().toString();
        juce::StringArray ids;

        for (const auto& item : f->getMonoNodes())
            ids.addIfNotAlreadyThere (item.id.toString());

        for (const auto& item : f->getPolyNodes())
            ids.addIfNotAlreadyThere (item.id.toString());

        for (const auto& id : ids)
            paths.add (family + "." + id);
    }

    return paths;
}

juce::StringArray KeyboardPopup::getFamilies (DspNetwork* n)
{
    juce::StringArray families;

    for (const auto& path : getPaths (n))
        families.addIfNotAlreadyThere (path.upToFirstOccurrenceOf (".", false, false));

    return families;
}

// Queues the insertion and returns; nothing here closes the popup. The call often comes from a row
// or a key handler, so the graph is not changed until that has returned. The lambdas copy what
// they need, as the row that owns insertText may be deleted meanwhile. The clipboard is held by a
// plain pointer and must outlive the queued paste.
void KeyboardPopup::addNodeAndClose (const juce::String& insertText)
{
    juce::Component::SafePointer<KeyboardPopup> safeThis (this);
    juce::WeakReference<NodeBase> target = container;
    const auto index = insertionIndex;
    auto* source = &clipboard;

    if (NodeClipboard::isNodeText (insertText))
    {
        // The clipboard is read again when the paste runs.
        juce::MessageManager::callAsync ([safeThis, target, index, source]
        {
            const auto result = NodeInsertion::pasteNode (target.get(), index, *source);

            // The target is checked by the insertion, the popup only here: a failure is shown if
            // the popup still exists and is dropped otherwise.
            if (result.failed() && safeThis != nullptr)
                safeThis->showMessage (result.getErrorMessage());
        });

        return;
    }

    juce::MessageManager::callAsync ([safeThis, target, index, insertText]
    {
        if (insertText.isEmpty())
            return;

        const auto result = NodeInsertion::addNode (target.get(), index, insertText);

        if (result.failed() && safeThis != nullptr)
            safeThis->showMessage (result.getErrorMessage());
    });
}

void KeyboardPopup::showMessage (const juce::String& text)
{
    description = std::make_unique<OneLiner> (text);
    addAndMakeVisible (*description);
    resized();
}

void KeyboardPopup::setSearchText (const juce::String& text)
{
    // Sent without notification, because textEditorTextChanged() calls this method and would
    // otherwise be triggered by it again.
    searchField.setText (text, juce::dontSendNotification);
    list.searchTerm = searchField.getText().toLowerCase();
    list.rebuildItems (list.minimumWidth, true);
    // The old index may lie beyond the filtered rows, so the selection starts again at the top. It
    // has to be forced, as the index is already 0 while the row behind it may be a different one.
    // Without a match items[0] is null and the preview is cleared.
    list.selectedIndex = 0;
    list.setSelected (list.items[0], true);
    list.rebuildItems (getWidth() / 2 - viewport.getScrollBarThickness(), true);
    resized();
}

void KeyboardPopup::textEditorTextChanged (juce::TextEditor& editor)
{
    setSearchText (editor.getText());
}

void KeyboardPopup::moveSelection (int delta)
{
    const auto rows = list.items.size();
    const auto index = delta > 0 ? juce::jmin (list.selectedIndex + 1, rows) : juce::jmax (list.selectedIndex - 1, 0);
    list.setSelected (list.items[index], false);

    if (auto* item = list.getSelectedItem())
    {
        const auto top = PopupList::rowHeight * list.selectedIndex;
        const auto viewTop = viewport.getViewPositionY();
        const auto viewHeight = viewport.getViewHeight();

        // Scrolls by just enough to show the whole row. With a view 200 high at position 0, a row
        // ending at 220 moves the view to 0 + (220 - 200) = 20; a row above the view is aligned
        // with its top.
        if (top + PopupList::rowHeight > viewTop + viewHeight)
            viewport.setViewPosition (viewport.getViewPositionX(), viewTop + (top + PopupList::rowHeight - (viewTop + viewHeight)));
        else if (top < viewTop)
            viewport.setViewPosition (viewport.getViewPositionX(), top);

        // The name is shown without notification, so the search term and the rows stay as they are
        // and the next arrow key moves on through the same list.
        searchField.setText (item->entry.displayName, juce::dontSendNotification);
    }
    else
    {
        searchField.setText ({}, juce::dontSendNotification);
    }
}

bool KeyboardPopup::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys with a modifier are left to the editor, so its shortcuts for copying, pasting and
    // selecting keep working.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key == juce::KeyPress::escapeKey)
    {
        addNodeAndClose ({});
        return false;   // the component that shows the popup closes it
    }

    if (key == juce::KeyPress::F1Key)
    {
        buttonClicked (&helpButton);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        auto* s = list.getSelectedItem();
        addNodeAndClose (s != nullptr ? s->entry.insertText : juce::String());
        return true;
    }

    if (key == juce::KeyPress::downKey || key == juce::KeyPress::upKey)
    {
        moveSelection (key == juce::KeyPress::downKey ? 1 : -1);
        return true;
    }

    return false;
}

// Builds the help address from the selected row's name: "core.gain" leads to
// vantra/list/core/gain.html below the base address. With no selection both parts stay empty.
juce::URL KeyboardPopup::getHelpURL() const
{
    juce::String family, page;

    if (auto* s = list.getSelectedItem())
    {
        family = s->entry.displayName.upToFirstOccurrenceOf (".", false, false);
        page = s->entry.displayName.fromFirstOccurrenceOf (".", false, false) + ".html";
    }

    return juce::URL (documentationBaseAddress).getChildURL ("vantra").getChildURL ("list").getChildURL (family).getChildURL (page);
}

void KeyboardPopup::buttonClicked (juce::Button* b)
{
    if (b == &helpButton)
        kobu::SystemOpener::openURL (getHelpURL());
}

// The right half beside the viewport, inset by 10, less up to 32 at the bottom for the
// description. At the initial height of 324 the viewport starts at 84 and is 240 high, so the area
// runs from 94 to 282 and the description starts at 292.
juce::Rectangle<float> KeyboardPopup::getPreviewArea() const
{
    const auto vb = viewport.getBounds();
    const auto w = juce::jmax (0, vb.getWidth() - 20);
    const auto h1 = juce::jmax (0, vb.getHeight() - 20);
    const auto h = h1 - juce::jmin (h1, 32);
    return { (float) (getWidth() / 2 + 10), (float) (vb.getY() + 10), (float) w, (float) h };
}

void KeyboardPopup::paint (juce::Graphics& g)
{
    auto icon = searchIcon();
    // Turns the handle to the upper left. The rotation is about the origin and moves the path into
    // negative coordinates, so scalePath() has to come after it.
    icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    kobu::PathFactory::scalePath (icon, { 6.0f, 6.0f, 20.0f, 20.0f });
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
    g.fillPath (icon);

    const auto area = getPreviewArea();

    if (previewImage.isValid())
    {
        // The smaller ratio keeps the picture's proportions and fits it into the area, whatever
        // resolution the snapshot was taken at.
        const auto scale = juce::jmin (area.getWidth() / (float) previewImage.getWidth(), area.getHeight() / (float) previewImage.getHeight());
        const auto w = (float) previewImage.getWidth() * scale, h = (float) previewImage.getHeight() * scale;
        g.drawImage (previewImage, juce::Rectangle<float> (w, h).withCentre (area.getCentre()));
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x0D));
        g.fillRoundedRectangle (area.reduced (3.0f), 10.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
        g.setFont (popupBoldFont());
        g.drawText ("Nothing selected", area, juce::Justification::centred);
    }
}

void KeyboardPopup::resized()
{
    // The top row is 32 high, or less in a very low popup. Below it come a gap of 10, the tags
    // with 32 and another gap of 10, which is the 52 used for the viewport; the jmax() calls keep
    // sizes from going negative.
    const int w = getWidth(), h = getHeight(), t = juce::jmin (h, 32);

    helpButton.setBounds (w - t + 5, 5, juce::jmax (0, t - 10), juce::jmax (0, t - 10));
    searchField.setBounds (t + 5, 3, juce::jmax (0, w - 2 * t - 10), juce::jmax (0, t - 6));
    tagList.setBounds (0, t + 10, w, 32);
    // Not forced, so a layout at the same width keeps the rows. setSelected() comes through here
    // each time it shows a new description.
    list.rebuildItems (w / 2 - viewport.getScrollBarThickness(), false);
    viewport.setBounds (0, t + 52, w / 2, juce::jmax (0, h - t - 52));

    if (description != nullptr)
    {
        const int l = juce::jmin (juce::jmax (0, h - t - 52), 32);
        description->setBounds (w / 2, h - l, w - w / 2, l);
    }
}

} // namespace vantra
