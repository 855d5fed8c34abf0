/*
 * Shows one node of the graph as a box, either filled by the node's editor or made of a header
 * strip above a body that a derived box lays out. The header's visibility tells the two shapes
 * apart, and the painting code tests it first. Input on the header is written to the node's
 * property tree or handed to the network or the graph, and tree listeners carry changes back to
 * buttons and colours. Selection and errors arrive as network callbacks, so the box registers on
 * construction and must unregister before it dies. The graph is looked up through the parents at
 * each use, because a box can exist outside one.
 */
#include "nodegraph/ui/NodeComponent.h"
#include "nodegraph/ui/PropertyHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "nodegraph/analyse/ui/SpecNodeComponent.h"
#include "nodegraph/container/CloneNode.h"
#include "nodegraph/container/MidiChainNode.h"
#include "nodegraph/container/NoMidiChainNode.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/SoftBypassNode.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/routing/ui/cable_editor.h"
#include "core/modules/Processor.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "nodegraph/interpreted/WrapperNode.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/ui/ContainerComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"
#include "ui/widgets/TextEditorStyle.h"
#include "ui/widgets/ZoomableViewport.h"

namespace vantra
{

NodeComponent::NodeComponent (NodeBase* n, kobu::PooledUIUpdater* updater, bool withExtraComponent)
    : node (n),
      network (n != nullptr ? n->getRootNetwork() : nullptr),
      header (*this)
{
    // Added hidden, then shown just for boxes without an editor. From here on the header's
    // visibility is the switch that paint(), paintOverChildren() and resized() go by.
    addChildComponent (header);
    header.setVisible (! withExtraComponent);
    setName (n != nullptr ? n->getId() : juce::String());

    if (withExtraComponent && n != nullptr)
    {
        // The lock is tested first, so a locked container gets its replacement editor even if it
        // would also match one of the branches below.
        if (LockedContainerExtraComponent::isLockedContainer (n))
            extraComponent = std::make_unique<LockedContainerExtraComponent> (n, updater);
        else if (auto* wrapper = dynamic_cast<WrapperNode*> (n))
            extraComponent.reset (wrapper->createExtraComponent (updater));
        else
        {
            // Nodes that are not wrappers get the editor listed for their path, made for the node.
            juce::SharedResourcePointer<ExtraComponentCreatorMap> editors;

            if (auto creator = editors->getCreator (n->getValueTree()))
                extraComponent.reset (creator (static_cast<NodeBase*> (n), updater));
        }
    }

    if (extraComponent != nullptr)
    {
        addAndMakeVisible (*extraComponent);

        // The editor is already a child at this point, so a walk up its parents from initialise()
        // reaches this box.
        if (auto* editor = dynamic_cast<VantraExtraComponentBase*> (extraComponent.get()))
            editor->initialise (n);

        // The box takes its size from the editor. setSize() calls resized(), which then gives the
        // editor the same bounds back, so from now on the box's size drives the editor's.
        setSize (extraComponent->getWidth(), extraComponent->getHeight());
    }

    if (n != nullptr)
    {
        auto& help = helps->getFor (*n);
        help.addListener (this);

        // Synchronous, so that the stored colour and the colour id are up to date as soon as the
        // property changes. The repaint listener below is asynchronous and therefore draws with
        // the new colour.
        colourListener.setCallback (n->getValueTree(), { "NodeColour" }, kobu::valuetree::Synchronously,
                                    [this] (const juce::Identifier&, const juce::var& v) { nodeColourChanged (v); });

        repaintListener.setCallback (n->getValueTree(), { "ID", "NodeColour" }, kobu::valuetree::Asynchronously,
                                     [this] (const juce::Identifier& id, const juce::var&)
                                     {
                                         // A new colour repaints the whole graph, while a new ID
                                         // repaints this box alone.
                                         if (id == juce::Identifier ("NodeColour"))
                                             if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
                                                 graph->repaint();

                                         repaint();
                                     });

        if (auto* net = network.get())
        {
            net->addSelectionListener (this);
            selected = net->isSelected (n);

            // The broadcaster serves the whole network, so errors of other nodes arrive here too.
            // Header::errorChanged() compares the node itself.
            net->getErrorHandler().errorBroadcaster.addListener (header, [] (Header& h, NodeBase* errorNode, Error e)
            {
                h.errorChanged (errorNode, e);
            });
        }
    }
}

NodeComponent::~NodeComponent()
{
    // The help registry and the network can outlive the box, so it is taken off their listener
    // lists before anything is torn down.
    if (node != nullptr)
        if (auto* help = helps->find (*node))
            help->removeListener (this);

    if (auto* net = network.get())
    {
        net->removeSelectionListener (this);
        net->getErrorHandler().errorBroadcaster.removeListener (header);
    }

    // Both callbacks capture this box, so they are cancelled while its members still exist.
    colourListener.cancel();
    repaintListener.cancel();
    // Deleted here rather than with the members: they go in reverse order of declaration, which
    // would destroy the header before the editor. In this body the box is still complete, with its
    // node and header, for whatever the editor does on its way out.
    extraComponent = nullptr;
    // Weak references to the box read null from here on, before its members are destroyed.
    masterReference.clear();
}

// The new size is ignored, since the graph measures for itself. The isResizing() test keeps a help
// that changes during a layout from starting another one inside it.
void NodeComponent::helpChanged (float, float)
{
    // The box sizes follow the help's size: the graph measures every box again.
    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>(); graph != nullptr && ! graph->isResizing())
        graph->resizeNodes();
}

void NodeComponent::repaintHelp()
{
    // The container around a box draws its help.
    if (auto* parent = getParentComponent())
        parent->repaint();
    else
        repaint();
}

// Each specialised factory may decline by returning null, and the first one that answers wins. The
// fallback relies on the constructor's default argument, so it is a box with its editor and a
// hidden header.
std::unique_ptr<NodeComponent> NodeComponent::createFor (NodeBase* n, kobu::PooledUIUpdater* updater)
{
    if (auto c = analyse::SpecNodeComponent::createFor (n, updater))
        return c;

    if (auto c = ContainerComponent::createFor (n, updater))
        return c;

    return std::make_unique<NodeComponent> (n, updater);
}

NodeComponent* NodeComponent::findEnclosing (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* nc = dynamic_cast<NodeComponent*> (c))
            return nc;

    return nullptr;
}

void NodeComponent::nodeColourChanged (const juce::var& value)
{
    // The value is kept twice: as a plain ARGB number for getOutlineColour() and as a component
    // colour that editors can look up by id.
    colour = PropertyHelpers::getColourFromVar (value);
    setColour (VantraExtraComponentBase::nodeColourId, juce::Colour (colour));
    repaint();
    header.repaint();
}

void NodeComponent::resized()
{
    // In a box lower than 24 pixels the header shrinks with it: a height of 10 gives a header of
    // 10.
    if (header.isVisible())
        header.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));

    if (extraComponent != nullptr)
        extraComponent->setBounds (getLocalBounds());
}

// The displayed root comes first because a graph can show a container further down as its root.
// The network's root is just the answer for a box that is not inside a graph, as during
// construction, so the result can change once the box is added to its parent.
NodeBase* NodeComponent::getGraphRoot() const
{
    if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
        return graph->getDisplayedRoot();

    if (auto* net = network.get())
        return net->getRootNode();

    return nullptr;
}

juce::String NodeComponent::getErrorMessage() const
{
    auto* net = network.get();

    if (net == nullptr || node == nullptr)
        return {};

    // Entries are matched by node identity and the first one with a code other than 0 is reported,
    // so a node with several errors shows one message at a time. Painting the header, the outline
    // and the overlay each runs this search.
    for (const auto& entry : net->getErrorHandler().getEntries())
        if (entry.node.get() == node.get() && entry.error.code != 0)
            return net->getErrorHandler().getErrorMessage (entry);

    return {};
}

// The cases are in order of precedence. The root node of a hosted network keeps its host's colour
// even while it has an error, and for other nodes red wins over the node colour.
juce::Colour NodeComponent::getOutlineColour() const
{
    // The network's root node takes the colour of the script module that hosts the network.
    if (auto* net = network.get(); net != nullptr && node != nullptr && net->getRootNode() == node.get())
        if (auto* host = dynamic_cast<kobu::Processor*> (net->getHolder()))
            return host->getColour();

    if (getErrorMessage().isNotEmpty())
        return juce::Colour (0xffff0000);

    const juce::Colour c (colour);

    // Transparency stands for "no colour set": a value of 0x00ff0000 has an alpha of 0 and is
    // drawn grey, not red. The grey turns translucent while the box is dragged.
    if (c.getAlpha() == 0)
        return juce::Colour (header.isDraggingNode() ? 0x88444444u : 0xff555555u);

    return c;
}

void NodeComponent::paint (juce::Graphics& g)
{
    // With the header hidden the editor covers the box, so there is no frame or background to
    // draw.
    if (! header.isVisible())
        return;

    g.fillAll (juce::Colour (0xff353535));

    const auto top = juce::jmin (header.getHeight(), getHeight());
    // The shadow is cut to the body that is left. Below a 24 pixel header, a box 30 pixels high
    // gets a shadow of 6 and a box of 24 gets none.
    const auto shadowHeight = juce::jmin (15, getHeight() - top);

    if (shadowHeight > 0)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x26000000), (float) top,
                                                           juce::Colours::transparentBlack, (float) (top + shadowHeight)));
        g.fillRect (0, top, getWidth(), shadowHeight);
    }

    g.setColour (getOutlineColour());
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colour (0x69181818));
    // The inner frame keeps 2 pixels free at the left, right and bottom. For a box of 100 by 60
    // with a 24 pixel header it starts at (2, 25) and measures 96 by 33, ending at 98 and 58.
    g.drawRect (juce::Rectangle<int> (2, top + 1, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - top - 3)), 1);
}

// Runs after the children have been painted, so the selection frame, the copy marker and the error
// text lie on top of whatever the box contains.
void NodeComponent::paintOverChildren (juce::Graphics& g)
{
    if (! header.isVisible())
        return;

    if (selected)
    {
        // One physical pixel, whatever the zoom of the graph.
        auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        g.setColour (juce::Colour (0xff90ffb1));
        // At a scale of 2 the line is 0.5 units thick. The lower limit of 0.01 keeps a scale of
        // zero out of the division.
        g.drawRect (getLocalBounds().toFloat(), 1.0f / juce::jmax (0.01f, scale));
    }

    // A box carried with Alt held shows that its node is copied.
    if (auto* graph = DspNetworkGraph::findDraggingGraph (*this); graph != nullptr && graph->isCopyDrag())
    {
        auto marker = header.getFactory().createPath ("newnode");
        kobu::PathFactory::scalePath (marker, juce::Rectangle<float> (32.0f, 32.0f).withCentre (getLocalBounds().toFloat().getCentre()));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        g.fillPath (marker);
    }

    const auto message = getErrorMessage();

    if (message.isNotEmpty())
    {
        const auto tint = juce::Colour (0xaa683333);
        const auto top = header.getHeight();
        // The body leaves the outermost pixel at the sides and the bottom to the outline. The
        // limits at 0 keep the size from going negative in a box that is little more than its
        // header.
        const juce::Rectangle<int> body (1, top + 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - top - 2));

        g.setColour (tint);
        g.drawRect (getLocalBounds().reduced (1), 1);
        g.fillRect (body);

        // The message is markdown (errors quote ids in code spans and add hints as quotes).
        kobu::MarkdownRenderer renderer (message);
        auto style = renderer.getStyleData();
        // The text is set in the box's title font (Lato Bold) at the markdown's size of 13.
        style.fontSize = 13.0f;
        style.font = kobu::StaticTypefaces::getDefaultFont (14.0f);
        renderer.setStyleData (style);
        renderer.parse();

        // The lines are as wide as the body less 20 pixels, starting 20 pixels in: they run
        // up to the box's right edge rather than keeping a margin there.
        const auto inset = body.reduced (20);
        const auto lineWidth = juce::jmax (0, body.getWidth() - 20);

        // A body up to 40 pixels high has nothing left after the inset of 20 at the top and
        // bottom, so such a box shows the tint without any text.
        if (lineWidth > 0 && inset.getHeight() > 0)
        {
            const auto height = renderer.getHeightForWidth ((float) lineWidth);
            const juce::Rectangle<float> textArea ((float) inset.getX(), (float) inset.getY(), (float) lineWidth,
                                                   juce::jmin (height, (float) inset.getHeight()));
            renderer.draw (g, textArea.toNearestInt(), textArea);
        }
    }
}

// The header forwards its keys here, so F2 works whether the header or the box has the focus.
// Returning false lets every other key travel on to the parent components.
bool NodeComponent::keyPressed (const juce::KeyPress& k)
{
    if (k == juce::KeyPress (juce::KeyPress::F2Key))
    {
        header.setShowRenameLabel (true);
        return true;
    }

    return false;
}

void NodeComponent::selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& list)
{
    bool isNowSelected = false;

    for (const auto& n : list)
        isNowSelected = isNowSelected || n.get() == node.get();

    // The list holds the complete selection, not a change to it, so the state is worked out anew
    // each time and a repaint follows only when it flips.
    if (std::exchange (selected, isNowSelected) != isNowSelected)
        repaint();
}

kobu::MarkdownLink NodeComponent::getLink() const
{
    if (node == nullptr)
        return {};

    const auto path = node->getValueTree()["FactoryPath"].toString().replace (".", "/");
    return kobu::MarkdownLink ({}, "vantra/list/" + path + "/");
}

// The anchor is cut off and the path is rebuilt part by part: "vantra/list/container/chain/"
// becomes the base address followed by "vantra/list/container/chain.html". Empty parts have to go
// first, because the closing slash would otherwise leave an empty last part to receive the
// ".html". A link without any parts gives the base address itself.
juce::URL NodeComponent::getDocumentationURL (const kobu::MarkdownLink& link)
{
    auto url = juce::URL (KeyboardPopup::documentationBaseAddress);
    auto parts = juce::StringArray::fromTokens (link.toString (kobu::MarkdownLink::UrlWithAnchor).upToFirstOccurrenceOf ("#", false, false),
                                                "/", {});
    parts.removeEmptyStrings();

    for (int i = 0; i < parts.size(); ++i)
        url = url.getChildURL (i == parts.size() - 1 ? parts[i] + ".html" : parts[i]);

    return url;
}

// The ids are the contract with handlePopupMenuResult(), not positions in the menu, so they must
// keep their values when items are moved or added. Header::mouseDown() also passes id 6 directly,
// without opening a menu.
void NodeComponent::fillContextMenu (juce::PopupMenu& m)
{
    m.addItem (3, "Export as snippet");
    m.addItem (4, "Export as template");
    m.addItem (6, "Edit Properties");
    m.addSectionHeader ("Wrap into container");
    m.addItem (9, "Chain");
    m.addItem (10, "Split");
    m.addItem (11, "Multi");
    m.addItem (12, "Frame");
    m.addItem (18, "Oversample(4x)");
    m.addSectionHeader ("Surround with nodes");
    m.addItem (19, "send / receive");
    m.addItem (20, "ms_encode / ms_decode");
}

//==============================================================================
NodeComponent::Header::Header (NodeComponent& p)
    : parent (p),
      powerButton ("on", this, factory, "on"),
      deleteButton ("close", this, factory),
      parameterButton ("parameter", this, factory)
{
    // Without the keyboard focus the header would not receive F2.
    setWantsKeyboardFocus (true);

    powerButton.enableSelfToggle();
    parameterButton.enableSelfToggle();

    addAndMakeVisible (powerButton);
    addAndMakeVisible (deleteButton);
    addChildComponent (parameterButton);
    addChildComponent (fixButton);

    fixButton.onClick = [this] { autoFix(); };

    // The header is built while its NodeComponent is still under construction. Reading the
    // parent's node and network works because both are declared before the header there, and that
    // order must stay.
    auto* n = parent.node.get();

    if (n == nullptr)
        return;

    const auto tree = n->getValueTree();
    // A node named "Gain" with the ID "gain1" and the path "core.gain" gives "Gain, ID: gain1,
    // Type: core.gain". The ID is left out when it equals the name.
    auto tip = tree["Name"].toString();

    if (tree["ID"].toString() != tip)
        tip << ", ID: " << tree["ID"].toString();

    tip << ", Type: " << tree["FactoryPath"].toString();
    setTooltip (tip);

    bypassListener.setCallback (tree, { "Bypassed" }, kobu::valuetree::Asynchronously,
                                [this] (const juce::Identifier&, const juce::var& v)
                                {
                                    powerButton.setToggleStateAndRefreshShape (! (bool) v);
                                    repaint();
                                });
    // Set directly, so that the button shows the right state from the start and does not wait for
    // an asynchronous callback.
    powerButton.setToggleStateAndRefreshShape (! (bool) tree["Bypassed"], true);

    if (auto* net = n->getRootNetwork())
    {
        // Whether the power button may show depends on connections made anywhere in the network,
        // so the whole network tree is watched and not just this node's.
        networkListener.setParentTypes ({ "Nodes", "Connections", "ModulationTargets" });
        networkListener.setCallback (net->getValueTree(), kobu::valuetree::Asynchronously,
                                     [this] (juce::ValueTree&, bool)
                                     {
                                         updatePowerButtonVisibility();

                                         if (auto* graph = findParentComponentOfClass<DspNetworkGraph>())
                                             graph->repaint();
                                     });
    }

    // The graph raises the layout flag of its root container while it builds the boxes, so
    // that the root's header offers the button even when the container is locked.
    if (auto* container = dynamic_cast<NodeContainer*> (n);
        container != nullptr && (! (bool) tree["Locked"] || container->isLayoutFlagRaised()))
    {
        parameterButton.setVisible (true);
        parameterButton.setToggleStateAndRefreshShape ((bool) tree["ShowParameters"], true);

        parameterListener.setCallback (tree, { "ShowParameters" }, kobu::valuetree::Asynchronously,
                                       [this] (const juce::Identifier&, const juce::var& v)
                                       {
                                           // After a click the button already has the state that
                                           // buttonClicked() wrote to the tree. The comparison
                                           // leaves that case alone and follows changes made
                                           // elsewhere.
                                           if ((bool) v != parameterButton.getToggleState())
                                               parameterButton.setToggleStateAndRefreshShape ((bool) v);
                                       });
    }
}

NodeComponent::Header::~Header()
{
    // The callbacks capture the header and use its buttons, which are declared after the listeners
    // and so are destroyed before them. Cancelling first makes sure that no callback meets a
    // destroyed button.
    networkListener.cancel();
    bypassListener.cancel();
    parameterListener.cancel();
    // A rename commit that is still queued holds a weak reference. It finds null after this and
    // does nothing.
    masterReference.clear();
}

juce::String NodeComponent::Header::getTitle() const
{
    auto* n = parent.node.get();

    if (n == nullptr)
        return {};

    auto title = n->getValueTree()["Name"].toString();

    if (title.isEmpty())
        title = n->getId();

    if (n->isPolyphonic())
        title << " [poly]";

    // While the network shows CPU usage: the share of the block's duration that the node took.
    if (auto* net = parent.network.get(); net != nullptr && net->isCpuDisplayEnabled())
    {
        const auto specs = n->getCurrentSpecs();

        // Before the network has been prepared there is no block duration to divide by, so the
        // title stays without a percentage.
        if (specs.sampleRate > 0.0 && specs.blockSize > 0)
        {
            const auto blockSeconds = (double) specs.blockSize / specs.sampleRate;
            // The processing time is scaled from milliseconds to seconds. With 480 samples at
            // 48000 Hz a block lasts 0.01 s, so a time of 0.5 ms gives 0.0005 / 0.01 * 100, shown
            // as "5.0%".
            title << " - " << juce::String (n->getLastProcessingTime() * 0.001 / blockSeconds * 100.0, 1) << "%";
        }
    }

    return title;
}

// Called on every resize and network change rather than in the constructor, where the box has no
// parents yet and getGraphRoot() could not find the graph.
void NodeComponent::Header::updatePowerButtonVisibility()
{
    // A node whose bypass a connection drives (a modulation source, a container parameter, a
    // switch target) is switched by that source alone: the button would fight it.
    const auto shouldShow = parent.node != nullptr && parent.getGraphRoot() != parent.node.get()
                            && parent.node->getBypassSourcePath().isEmpty();

    if (powerButton.isVisible() != shouldShow)
    {
        powerButton.setVisible (shouldShow);
        repaint();
    }
}

void NodeComponent::Header::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (parent.getOutlineColour());
    g.setColour (juce::Colour (0x2b000000));
    // The dark layer leaves one pixel of outline colour at the top and sides but runs through to
    // the bottom edge, so the header's frame is open towards the body.
    g.fillRect (1, 1, w - 2, h - 1);

    auto* n = parent.node.get();

    // The rename editor covers the header, so title and icons are left out while it is open.
    if (n == nullptr || renameEditor != nullptr)
        return;

    auto area = getLocalBounds();
    // From the right edge inwards, each icon takes a square from the area and adds it to
    // rightWidth. The two must change together, or the title would run into the icons.
    int rightWidth = h;                  // the delete button's square
    area.removeFromRight (h);

    bool inClone = false;

    for (auto* p = n->getParentNode(); p != nullptr && ! inClone; p = p->getParentNode())
        inClone = dynamic_cast<CloneNode*> (p) != nullptr;

    if (inClone)
    {
        auto clone = factory.createPath ("clone");
        kobu::PathFactory::scalePath (clone, area.removeFromRight (h).reduced (5).toFloat());
        rightWidth += h;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (n->isBypassed() ? 0x0d : 0x33)));
        g.fillPath (clone);
    }

    if (n->isProcessingKobuEvent())
    {
        // Bright where the events reach the node: inside a MIDI chain or a polyphonic network,
        // unless a chain that keeps them out lies in between.
        bool inMidiChain = false, inNoMidiChain = false;

        for (auto* p = n->getParentNode(); p != nullptr; p = p->getParentNode())
        {
            // Unlike the clone search, this walk goes all the way up: both flags are gathered over
            // the complete parent chain, and one NoMidiChainNode in it is enough to dim the icon.
            inMidiChain = inMidiChain || dynamic_cast<MidiChainNode*> (p) != nullptr;
            inNoMidiChain = inNoMidiChain || dynamic_cast<NoMidiChainNode*> (p) != nullptr;
        }

        auto* net = parent.network.get();
        const auto reached = (inMidiChain || (net != nullptr && net->isPolyphonic())) && ! inNoMidiChain;

        auto midi = factory.createPath ("midichain");
        kobu::PathFactory::scalePath (midi, area.removeFromRight (h).reduced (4).toFloat());
        rightWidth += h;
        g.setColour (juce::Colours::white.withAlpha (reached ? 0.5f : 0.1f));
        g.fillPath (midi);
    }

    if (bypassHover)
    {
        g.setColour (juce::Colour (0xff90ffb1));
        g.drawRect (powerButton.getBounds().expanded (3), 1);
    }

    // The power button's square counts even while the button is hidden (it keeps its place,
    // and the parameter button sits beside it); so does the Auto Fix button's area, which
    // moves both to the right.
    const auto leftWidth = h * (1 + (parameterButton.isVisible() ? 1 : 0))
                         + (fixButton.isVisible() ? juce::jmin (w, 70) : 0);
    // The wider side is taken off both ends, which keeps the title centred in the whole header.
    // With a height of 24, a parameter button (48 on the left) and just the delete button (24 on
    // the right), a header of 200 leaves 104 pixels for the text.
    const auto m = juce::jmax (rightWidth, leftWidth);

    g.setColour (juce::Colours::white.withAlpha (n->isBypassed() ? 0.5f : 1.0f));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getTitle(), getLocalBounds().reduced (m, 0), juce::Justification::centred, true);
}

void NodeComponent::Header::resized()
{
    auto w = getWidth();
    const auto h = getHeight();
    int x = 3;

    const auto square = [h] (int left, int size)
    {
        return juce::Rectangle<int> (left, 3, juce::jmax (0, size - 6), juce::jmax (0, h - 6));
    };

    // The fix button takes up to 70 pixels at the left and the others share the rest. In a header
    // of 200 by 24 the power button moves from 3 to 73 and the parameter button from 27 to 97,
    // while the delete button stays at 179.
    if (fixButton.isVisible())
    {
        const auto a = juce::jmin (w, 70);
        fixButton.setBounds (3, 3, juce::jmax (0, a - 6), juce::jmax (0, h - 6));
        x = a + 3;
        w -= a;
    }

    const auto s = juce::jmin (w, h);
    powerButton.setBounds (square (x, s));

    // In a narrow header the space is given out in the order power, parameter, delete. A width of
    // 60 at a height of 24 gives slots of 24, 24 and 12, so the delete button is down to 6 pixels
    // after its margins.
    const auto s2 = juce::jmax (0, juce::jmin (w - s, h));
    parameterButton.setBounds (square (x + s, s2));

    const auto s3 = juce::jmax (0, juce::jmin (w - s - s2, h));
    deleteButton.setBounds (square (x + w - s3, s3));

    // A change of bounds is also the moment when the box may have gained a graph or another
    // displayed root, so the button's visibility is checked again.
    updatePowerButtonVisibility();
}

void NodeComponent::Header::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        parent.handlePopupMenuResult (6);
}

void NodeComponent::Header::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>())
        viewport->checkDragScroll (e, false);

    if (! isDragging)
    {
        // The displayed root cannot be moved. Since isDragging stays false, releasing the mouse
        // still selects it like a click.
        if (parent.node == nullptr || parent.getGraphRoot() == parent.node.get())
            return;

        // Until the threshold is reached the press still counts as a click, so a hand that slips
        // by 25 pixels selects the node instead of moving it.
        if (juce::roundToInt (e.getDistanceFromDragStart()) < dragThreshold)
            return;

        isDragging = true;

        // A box inside a container is carried by the graph and dropped into a container.
        if (auto* graph = parent.findParentComponentOfClass<DspNetworkGraph>())
            if (dynamic_cast<NodeDropTarget*> (parent.getParentComponent()) != nullptr)
                if (graph->startNodeDrag (parent, e))
                    return;

        // Reached when the graph does not take the drag. The dragger is anchored at the point of
        // the press, so the box keeps its place under the pointer although the threshold has
        // already been passed.
        dragger.startDraggingComponent (&parent, e.getEventRelativeTo (&parent).withNewPosition (e.getMouseDownPosition()));
        repaint();
        return;
    }

    // Asked at every step, because the graph and the local dragger are alternatives: while a graph
    // carries the box, the dragger has not been started.
    if (auto* graph = DspNetworkGraph::findDraggingGraph (parent))
    {
        graph->dragNode (e);
        return;
    }

    dragger.dragComponent (&parent, e.getEventRelativeTo (&parent), nullptr);

    if (auto* p = parent.getParentComponent())
        p->repaint();
}

void NodeComponent::Header::mouseUp (const juce::MouseEvent& e)
{
    if (auto* viewport = findParentComponentOfClass<kobu::ZoomableViewport>())
        viewport->checkDragScroll (e, true);

    if (e.mods.isRightButtonDown())
        return;

    if (! isDragging)
    {
        if (auto* net = parent.network.get())
            net->addToSelection (parent.node.get(), { e.mods.isShiftDown(), e.mods.isCommandDown(),
                                                      e.mods.isCtrlDown(), e.mods.isAltDown() });

        return;
    }

    // Cleared before the graph finishes the drag, because the header should not be used any more
    // once endNodeDrag() has replaced the boxes.
    isDragging = false;

    if (auto* graph = DspNetworkGraph::findDraggingGraph (parent))
    {
        // The graph drops the node, rebuilds its boxes and deletes this one later. Whether the
        // node is copied is what Alt said at the last drag step (the graph keeps it), not
        // what it says at the release: the box showed the copy marker accordingly.
        graph->endNodeDrag();
        return;
    }

    // The graph lays its boxes out again; the node stays where it is in the tree.
    if (auto* graph = parent.findParentComponentOfClass<DspNetworkGraph>())
    {
        // The layout runs after this mouse callback has returned. The graph may be gone by then,
        // which is why a safe pointer is captured and not the graph itself.
        juce::Component::SafePointer<DspNetworkGraph> safeGraph (graph);
        juce::MessageManager::callAsync ([safeGraph]
        {
            if (auto* g = safeGraph.getComponent())
                g->resizeNodes();
        });
    }

    repaint();
}

// The margin of 2 pixels also swallows clicks that narrowly miss the power button, so switching it
// quickly does not fold the node.
void NodeComponent::Header::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Also where the hidden button of the shown root would be.
    if (powerButton.getBounds().expanded (2).contains (e.getPosition()))
        return;

    if (auto* n = parent.node.get())
    {
        auto tree = n->getValueTree();
        // A missing property reads as false, so the first double click folds the node. The change
        // can be undone.
        tree.setProperty ("Folded", ! (bool) tree["Folded"], n->getUndoManager());
    }

    if (auto* p = parent.getParentComponent())
        p->repaint();
}

bool NodeComponent::Header::keyPressed (const juce::KeyPress& k)
{
    return parent.keyPressed (k);
}

void NodeComponent::Header::buttonClicked (juce::Button* b)
{
    auto* n = parent.node.get();

    if (n == nullptr)
        return;

    auto tree = n->getValueTree();

    if (b == &powerButton)
    {
        // The button's state means "on", the opposite of the property: a state of false after the
        // click writes "Bypassed" as true.
        tree.setProperty ("Bypassed", ! powerButton.getToggleState(), n->getUndoManager());
    }
    else if (b == &deleteButton)
    {
        // The node leaves the selection before it leaves the tree. The box's own reference keeps
        // it valid during both steps. Removing the child is the whole deletion here, and the undo
        // manager can bring it back.
        if (auto* net = parent.network.get())
            net->deselect (n);

        if (auto p = tree.getParent(); p.isValid())
            p.removeChild (tree, n->getUndoManager());
    }
    else if (b == &parameterButton)
    {
        // Written without the undo manager: showing the parameters is a matter of view and adds no
        // undo step, unlike bypassing or deleting.
        tree.setProperty ("ShowParameters", parameterButton.getToggleState(), nullptr);
    }
}

// Any call that does not name this node together with one of the three codes hides the button.
// autoFix() ends with such a call.
void NodeComponent::Header::errorChanged (NodeBase* errorNode, const Error& e)
{
    bool shouldShow = fixButton.isVisible();

    if (errorNode != nullptr && errorNode == parent.node.get() && e.code != 0)
        shouldShow = e.code == Error::NoParentFound || e.code == Error::NeedsCompilation || e.code == Error::NotCompilable;
    else
        shouldShow = false;

    if (shouldShow != fixButton.isVisible())
    {
        fixButton.setVisible (shouldShow);
        // The header's bounds have not changed, so the framework would not call this by itself,
        // yet the other buttons have to make room for the fix button or move back.
        resized();
        repaint();
    }
}

bool NodeComponent::Header::isInterestedInDragSource (const SourceDetails& details)
{
    if (dynamic_cast<cable::dynamic::editor*> (details.sourceComponent.get()) != nullptr)
        return false;

    return dynamic_cast<SoftBypassNode*> (parent.node.get()) != nullptr;
}

void NodeComponent::Header::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void NodeComponent::Header::itemDragMove (const SourceDetails& details)
{
    const auto p = details.localPosition;
    bypassHover = p.x >= 0 && p.y >= 0 && p.x < powerButton.getWidth() && p.y < powerButton.getHeight();
    repaint();
}

void NodeComponent::Header::itemDragExit (const SourceDetails&)
{
    bypassHover = false;
    repaint();
}

void NodeComponent::Header::itemDropped (const SourceDetails& details)
{
    // Relies on the flag left by the last drag move. A source dropped elsewhere on the header
    // connects nothing.
    if (bypassHover)
        if (auto* n = parent.node.get())
            n->connectToBypass (details.description);

    bypassHover = false;
    repaint();
}

void NodeComponent::Header::autoFix()
{
    auto* n = parent.node.get();
    auto* net = parent.network.get();

    if (n == nullptr || net == nullptr)
        return;

    auto& handler = net->getErrorHandler();
    auto networkTree = net->getValueTree();

    for (int i = 0; i < handler.getEntries().size(); ++i)
    {
        // Copied, because removeError() changes the list while the entry is being dealt with.
        const auto entry = handler.getEntries()[i];

        if (entry.node.get() != n)
            continue;

        const auto code = entry.error.code;

        if (code == Error::NeedsCompilation)
            networkTree.setProperty ("AllowCompilation", true, n->getUndoManager());
        else if (code == Error::NotCompilable)
            networkTree.setProperty ("AllowCompilation", false, n->getUndoManager());
        else if (code != Error::NoParentFound)
            continue;

        // Taking out entry 0 moves the former entry 1 to index 0. The --i undoes the loop's step,
        // so that entry is looked at as well. Errors with other codes were skipped above and stay
        // in the list.
        handler.removeError (n, code);
        --i;
    }

    const auto specs = net->getCurrentSpecs();

    // Prepares again only if the network already had a sample rate, and after the loop, so that it
    // runs with the new "AllowCompilation" value and without the removed errors.
    if (specs.sampleRate > 0.0)
        net->prepareToPlay (specs.sampleRate, specs.blockSize);

    errorChanged (n, {});
}

void NodeComponent::Header::setShowRenameLabel (bool shouldShow)
{
    // Passing false does not close an open editor; that happens in commitRename(). A second
    // request while one is open keeps the text typed so far.
    if (! shouldShow || renameEditor != nullptr || parent.node == nullptr)
        return;

    renameEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*renameEditor);
    renameEditor->setBounds (getLocalBounds());
    renameEditor->setJustification (juce::Justification::centred);

    // The framework's editing style: dark text on a light field, the bold font at 14.
    kobu::applyTextEditorStyle (*renameEditor);
    renameEditor->setText (parent.node->getName(), juce::dontSendNotification);

    // Return, escape and a loss of focus all commit the text, after the editor's own handling.
    const auto post = [this]
    {
        // Committing deletes the editor, which must not happen inside one of its own callbacks,
        // hence the detour through the message queue. The weak reference covers a header that is
        // deleted in the meantime.
        juce::WeakReference<Header> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* h = safeThis.get())
                h->commitRename();
        });
    };

    renameEditor->onReturnKey = post;
    renameEditor->onEscapeKey = post;
    renameEditor->onFocusLost = post;

    juce::Component::SafePointer<juce::TextEditor> safeEditor (renameEditor.get());
    juce::Timer::callAfterDelay (100, [safeEditor]
    {
        // The rename can be over, or the header off screen, before the 100 ms have passed. A
        // component has to be showing to take the keyboard focus.
        if (auto* ed = safeEditor.getComponent(); ed != nullptr && ed->isShowing())
            ed->grabKeyboardFocus();
    });

    repaint();
}

void NodeComponent::Header::commitRename()
{
    // One rename can post several commits, for instance Return followed by the loss of focus. The
    // first deletes the editor, and the later ones end here.
    if (renameEditor == nullptr)
        return;

    // The new name goes into the tree first, so the graph measures the boxes with the new title at
    // the end of this method.
    if (auto* n = parent.node.get())
        n->getValueTree().setProperty ("Name", renameEditor->getText(), n->getUndoManager());

    renameEditor = nullptr;
    repaint();

    if (auto* graph = parent.findParentComponentOfClass<DspNetworkGraph>())
        graph->resizeNodes();
}

//==============================================================================
juce::ValueTree NodeComponent::getValueTree() const
{
    // Without a node, this and the getters below answer with neutral defaults (an invalid tree,
    // null, empty specs, 0.0), so callers need not ask whether there is a node but must accept
    // those values.
    return node != nullptr ? node->getValueTree() : juce::ValueTree();
}

juce::UndoManager* NodeComponent::getUndoManager() const
{
    return node != nullptr ? node->getUndoManager() : nullptr;
}

PrepareSpecs NodeComponent::getCurrentSpecs() const
{
    return node != nullptr ? node->getCurrentSpecs() : PrepareSpecs();
}

double NodeComponent::getParameterValue (int index) const
{
    return node != nullptr ? node->getParameterValue (index) : 0.0;
}

ParameterRange NodeComponent::getParameterRange (int index) const
{
    return node != nullptr ? node->getParameterRange (index) : ParameterRange();
}

} // namespace vantra
