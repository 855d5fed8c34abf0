/*
 * Shows a property editor above a scrolling list of connections that a search text can filter. The
 * constructor picks one of two views: the outgoing connections of a source, kept up to date by a
 * listener, or the connections that drive one parameter, collected once. Both fill the connections
 * array, and rebuildConnections() makes the visible rows from it after a change of the list or the
 * filter. In the parameter view a button may offer a menu of sources, and the chosen entry becomes
 * a description that the parameter connects to.
 */
#include "nodegraph/ui/MacroPropertyEditor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/ui/DragHelpers.h"
#include "nodegraph/ui/ConnectionEditor.h"
#include "ui/laf/PopupLookAndFeel.h"

namespace vantra
{

namespace macroPropertyEditorHelpers
{
    // The second ellipse becomes a hole through even-odd filling, which leaves a ring 1.5 units
    // thick.
    juce::Path createSearchIcon()
    {
        // A magnifying glass: a ring and a handle to the lower right.
        juce::Path p;
        p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
        p.addEllipse (1.5f, 1.5f, 7.0f, 7.0f);
        p.setUsingNonZeroWinding (false);

        juce::Path handle;
        handle.addLineSegment ({ 8.5f, 8.5f, 13.0f, 13.0f }, 2.0f);
        p.addPath (handle);
        return p;
    }

    /** The enclosing containers from the node's parent outward. */
    juce::Array<NodeBase*> getEnclosingContainers (NodeBase* n)
    {
        // The nearest container comes first, and that order carries over to the menu of sources. A
        // null node gives an empty list, and the size limit bounds the walk up the parents.
        juce::Array<NodeBase*> list;

        for (auto* p = n != nullptr ? n->getParentNode() : nullptr; p != nullptr && list.size() < 1024; p = p->getParentNode())
            list.add (p);

        return list;
    }
} // namespace macroPropertyEditorHelpers

//==============================================================================
MacroPropertyEditor::Content::Content (MacroPropertyEditor& owner)
    : parent (owner)
{
    searchField.setName ("Search");
    addAndMakeVisible (searchField);
    // The editor itself is the listener, so typing goes straight to textEditorTextChanged(). Its
    // destructor takes the listener off again.
    searchField.addListener (&parent);
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x33FFFFFF));
    searchField.setFont (kobu::StaticTypefaces::getRegularFont (13.0f));
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF90FFB1));
}

void MacroPropertyEditor::Content::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (kobu::StaticTypefaces::getDefaultFont (15.0f));
    g.drawText ("Connections", juce::Rectangle<int> (16, 5, getWidth() - 16, 30).getIntersection (getLocalBounds()),
                juce::Justification::centred);

    auto icon = macroPropertyEditorHelpers::createSearchIcon();
    // The icon spans y = 44 to 60, which centres it on the search field that resized() puts at 40
    // to 64. Its 4 + 16 pixels also stay left of the field's x of 24.
    icon.applyTransform (icon.getTransformToScaleToFit (juce::Rectangle<float> (4.0f, 44.0f, 16.0f, 16.0f), true));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.fillPath (icon);
}

void MacroPropertyEditor::Content::resized()
{
    const auto x = juce::jmin (getWidth(), 24), y = juce::jmin (getHeight(), 40);
    searchField.setBounds (x, y, getWidth() - x, juce::jmin (getHeight() - y, 24));
}

//==============================================================================
juce::var MacroPropertyEditor::SourceEntry::createDescription() const
{
    // A modulation source is named by its node alone, so its parameter id stays empty. A macro
    // needs both the container's id and the parameter's.
    return isModulation ? DragHelpers::createDescription (sourceId, {}, true)
                        : DragHelpers::createDescription (containerId, sourceId, false);
}

MacroPropertyEditor::MacroPropertyEditor (NodeBase* n, juce::ValueTree data, const juce::Identifier& childId)
    : node (n),
      propertyEditor (n, data, { "IsVertical" }),
      content (*this),
      resizer (this, &constrainer)
{
    // A container, or the child id "ModulationTargets", selects the view of outgoing connections.
    // Otherwise data must be the tree of one of the node's parameters, or the parameter stays null
    // and no connections are collected.
    sourceView = dynamic_cast<NodeContainer*> (n) != nullptr || childId == juce::Identifier ("ModulationTargets");

    if (sourceView)
    {
        connectionsTree = data.getChildWithName (childId);
        connectionListener.setCallback (connectionsTree, kobu::valuetree::Asynchronously,
                                        [this] (juce::ValueTree& child, bool wasAdded) { connectionAddedOrRemoved (child, wasAdded); });

        for (auto c : connectionsTree)
            connections.add (c);
    }
    else if (n != nullptr)
    {
        for (int i = 0; i < n->getNumParameters(); ++i)
        {
            // Comparing value trees tests whether both refer to the same underlying tree, not
            // whether their contents are equal.
            if (auto* p = n->getParameter (i); p != nullptr && p->getTreeWithValue() == data)
            {
                parameter = p;
                break;
            }
        }

        if (parameter != nullptr)
        {
            juce::Array<NodeContainer::MacroParameter*> sources;

            // Only the macros of enclosing containers are searched, from the inside out.
            for (auto* container : macroPropertyEditorHelpers::getEnclosingContainers (n))
            {
                for (int i = 0; i < container->getNumParameters(); ++i)
                {
                    if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (container->getParameter (i)))
                    {
                        const auto list = macro->getTreeWithValue().getChildWithName ("Connections");

                        for (auto c : list)
                        {
                            if (parameter->matchesConnection (c))
                            {
                                sources.add (macro);
                                // Leaves the loop at the first match, so a macro enters the list
                                // once. The loop below then collects each of its matching
                                // connections, and a second entry would list them twice.
                                break;
                            }
                        }
                    }
                }
            }

            for (auto* macro : sources)
                for (auto c : macro->getConnectionTree())
                    if (parameter->matchesConnection (c))
                        connections.add (c);
        }
    }

    addAndMakeVisible (propertyEditor);
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&content, false);

    if (parameter != nullptr)
    {
        // An automated parameter already has a source, so that source is listed and no add button
        // appears. The button is offered only while the parameter is free.
        if ((bool) parameter->getTreeWithValue().getProperty ("Automated", false))
        {
            const auto driving = parameter->getConnectionSourceTree();

            if (driving.isValid())
                connections.addIfNotAlreadyThere (driving);
        }
        else
        {
            addAndMakeVisible (addButton);
            addButton.setLookAndFeel (&buttonLookAndFeel);
            addButton.addListener (this);
        }
    }

    auto listHeight = getListHeight (connections.size());

    // The button is invisible unless it was added above, so its visibility tells whether room for
    // it is needed.
    if (addButton.isVisible())
        listHeight += addButtonHeight;

    setSize (viewport.getScrollBarThickness() + propertyEditor.getWidth(), listHeight + propertyEditor.getHeight());

    // Equal limits fix the width at the size just set, so the resizer changes the height alone.
    constrainer.setMinimumWidth (getWidth());
    constrainer.setMaximumWidth (getWidth());
    addAndMakeVisible (resizer);

    // Comes last, because it ends in resized(), which corrects the visibility of the viewport and
    // the resizer after both were made visible above.
    rebuildConnections();
}

MacroPropertyEditor::~MacroPropertyEditor()
{
    addButton.removeListener (this);
    // The button must let go of the look-and-feel before that member is destroyed.
    addButton.setLookAndFeel (nullptr);
    content.searchField.removeListener (this);
    rows.clear();
    connectionListener.cancel();
}

int MacroPropertyEditor::getListHeight (int numConnections) noexcept
{
    // One connection gives 110 + 100 = 210 and three give 430. From six on the list part is capped
    // at 600, so the height stays at 700 and the viewport scrolls.
    return numConnections == 0 ? 10 : juce::jmin (numConnections * 110, 600) + 100;
}

void MacroPropertyEditor::connectionAddedOrRemoved (const juce::ValueTree& child, bool wasAdded)
{
    if (wasAdded)
    {
        // The listener reports the children already there as added when it is attached.
        connections.addIfNotAlreadyThere (child);
    }
    else
    {
        // Counts down because remove() shifts the entries behind it.
        for (int i = connections.size(); --i >= 0;)
            if (connections.getReference (i) == child)
                connections.remove (i);
    }

    rebuildConnections();
}

void MacroPropertyEditor::rebuildConnections()
{
    // The old rows are discarded and new ones made each time, so a pointer to a row must not be
    // kept across this call.
    rows.clear();

    for (const auto& c : connections)
    {
        if (filter.isNotEmpty())
        {
            const auto text = ConnectionEditor::getConnectionText (c, ! sourceView);

            // The filter was stored in lower case, so lowering the text here makes the search
            // ignore case. A filtered connection stays in the array and returns when the filter is
            // cleared.
            if (! text.toLowerCase().contains (filter))
                continue;
        }

        // A connection stored outside the parameter's own tree belongs to the source that drives
        // it, so the row shows that source.
        const auto showsSource = parameter != nullptr && ! c.isAChildOf (parameter->getTreeWithValue());

        auto* row = rows.add (new ConnectionEditor (node.get(), c, showsSource));
        row->setSize (rowWidth, rowHeight);
        content.addAndMakeVisible (row);
    }

    auto h = contentTop;

    for (auto* row : rows)
    {
        row->setSize (rowWidth, rowHeight);
        h += row->getHeight() + rowGap;
    }

    // The content needs its full height for the viewport to scroll. Three rows take contentTop
    // plus three times the row height and gap, and the third starts two such steps below
    // contentTop.
    content.setSize (propertyEditor.getWidth(), h);

    auto y = contentTop;

    for (auto* row : rows)
    {
        row->setTopLeftPosition (0, y);
        y += row->getHeight() + rowGap;
    }

    // Called explicitly because the editor's own size has not changed, while the visibility of the
    // viewport and resizer depends on the number of connections.
    resized();
}

void MacroPropertyEditor::resized()
{
    // Tests the unfiltered connections, not the rows. Otherwise a search without a match would
    // hide the search field along with the list.
    viewport.setVisible (! connections.isEmpty());
    resizer.setVisible (connections.size() > 2);

    propertyEditor.setTopLeftPosition (0, 0);

    const auto top = juce::jmin (getHeight(), propertyEditor.getBottom());
    auto rest = juce::Rectangle<int> (0, top, getWidth(), getHeight() - top);

    if (addButton.isVisible())
        addButton.setBounds (rest.removeFromBottom (juce::jmin (rest.getHeight(), addButtonHeight)));

    viewport.setBounds (rest);

    const auto side = viewport.getScrollBarThickness();
    resizer.setBounds (juce::Rectangle<int> (getWidth() - side, getHeight() - side, side, side).getIntersection (getLocalBounds()));
}

void MacroPropertyEditor::textEditorTextChanged (juce::TextEditor& e)
{
    // Stored in lower case, as rebuildConnections() expects.
    filter = e.getText().toLowerCase();
    rebuildConnections();
}

juce::Array<MacroPropertyEditor::SourceEntry> MacroPropertyEditor::getSourceEntries() const
{
    // Collected in two lists so that all macros come before all modulations. connectMenuResult()
    // relies on this order to turn an item id into an index.
    juce::Array<SourceEntry> macros, modulations;

    for (auto* container : macroPropertyEditorHelpers::getEnclosingContainers (node.get()))
    {
        if (auto* nc = dynamic_cast<NodeContainer*> (container))
            for (const auto& child : nc->getNodeList())
                if (auto* source = dynamic_cast<ModulationSourceNode*> (child.get()))
                    modulations.add ({ container->getId(), source->getId(), true });

        for (int i = 0; i < container->getNumParameters(); ++i)
            if (auto* p = container->getParameter (i))
                macros.add ({ container->getId(), p->getId(), false });
    }

    macros.addArray (modulations);
    return macros;
}

void MacroPropertyEditor::connectMenuResult (int result)
{
    if (parameter == nullptr)
        return;

    // Builds the entries again instead of keeping them from the menu, so both calls must produce
    // the same order.
    const auto entries = getSourceEntries();
    int numMacros = 0;

    for (const auto& e : entries)
        numMacros += e.isModulation ? 0 : 1;

    auto index = -1;

    // Modulation ids are tested first, as they also pass the macro test. With three macros, the
    // second modulation has the id firstModulationItemId + 1 and gives 3 + 1 = 4, and the third
    // macro gives 2.
    if (result >= firstModulationItemId)
        index = numMacros + result - firstModulationItemId;
    else if (result >= firstMacroItemId)
        index = result - firstMacroItemId < numMacros ? result - firstMacroItemId : -1;

    // A dismissed menu returns 0, which leaves the index at -1, and nothing is connected.
    if (juce::isPositiveAndBelow (index, entries.size()))
        parameter->addConnectionFrom (entries.getReference (index).createDescription());
}

void MacroPropertyEditor::buttonClicked (juce::Button* b)
{
    if (b != &addButton || parameter == nullptr)
        return;

    juce::PopupMenu menu;
    // The menu does not own its look-and-feel. The callback below captures the shared pointer and
    // so keeps it alive while the menu is open.
    auto laf = std::make_shared<kobu::PopupLookAndFeel>();
    menu.setLookAndFeel (laf.get());

    // The two kinds count up separately, each in entry order, which is what connectMenuResult()
    // reverses.
    int macroId = firstMacroItemId, modId = firstModulationItemId;
    bool macroHeader = false, modHeader = false;

    const auto entries = getSourceEntries();

    for (const auto& e : entries)
    {
        if (! e.isModulation)
        {
            // exchange() returns the old flag and sets it, so the header appears once, before the
            // first entry, and not at all without entries.
            if (! std::exchange (macroHeader, true))
                menu.addSectionHeader ("Connect to Macro Parameter");

            menu.addItem (macroId++, e.getMenuText());
        }
    }

    for (const auto& e : entries)
    {
        if (e.isModulation)
        {
            if (! std::exchange (modHeader, true))
                menu.addSectionHeader ("Connect to Modulation");

            menu.addItem (modId++, e.getMenuText());
        }
    }

    // The menu is asynchronous and the editor may be closed while it is open. The safe pointer is
    // then null and the result is ignored.
    juce::Component::SafePointer<MacroPropertyEditor> safe (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton), [safe, laf] (int result)
    {
        if (auto* editor = safe.getComponent())
            editor->connectMenuResult (result);
    });
}

} // namespace vantra
