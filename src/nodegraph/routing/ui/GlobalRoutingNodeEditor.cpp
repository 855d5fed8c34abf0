/*
 * Shows the state of a global send or receive node: the slot it uses, the signal level and a line
 * of status text. refreshConnection() picks the meter's type and visibility when the connection
 * changes, while the timer feeds it peaks and requests a repaint. paint() asks for the status text
 * anew each time, so connection changes appear without a separate notification. The timer and the
 * text builder read the slot under the node's connection lock.
 */
#include "nodegraph/routing/ui/GlobalRoutingNodeEditor.h"


namespace vantra::routing
{

GlobalRoutingNodeBase::Editor::Editor (GlobalRoutingNodeBase* node, kobu::PooledUIUpdater* updater)
    : SlotBaseEditor<GlobalRoutingNodeBase> (node, updater, SlotType::Signal)
{
    setSize (256, 130);
    initialiseSlotList();
}

// The void pointer must come from a NodeBase pointer; the dynamic cast then finds the routing
// part, and gives null for a node of another kind, which the methods here check for.
juce::Component* GlobalRoutingNodeBase::Editor::createExtraComponent (void* object, kobu::PooledUIUpdater* updater)
{
    return new Editor (dynamic_cast<GlobalRoutingNodeBase*> (static_cast<NodeBase*> (object)), updater);
}

bool GlobalRoutingNodeBase::Editor::isValidSlot (GlobalRoutingManager::SlotBase& slot)
{
    auto* node = getNode();
    auto* signal = dynamic_cast<GlobalRoutingManager::Signal*> (&slot);

    // A source node accepts a slot whatever its specs; only a receiver goes on to the comparison
    // below.
    if (node == nullptr || signal == nullptr || node->isSource())
        return node != nullptr;

    const auto own = node->getCurrentSpecs();
    const auto& specs = signal->getSpecs();
    // Block size may be larger but not smaller: a receiver running 512 samples accepts a slot of
    // 512 or 1024, not 256. Channel count and sample rate must match exactly.
    return specs.blockSize >= own.blockSize && specs.numChannels == own.numChannels && specs.sampleRate == own.sampleRate;
}

void GlobalRoutingNodeBase::Editor::refreshConnection()
{
    SlotBaseEditor::refreshConnection();

    auto* node = getNode();
    auto* slot = node != nullptr ? node->getCurrentSlot() : nullptr;

    if (slot == nullptr)
    {
        meter.setVisible (false);
        return;
    }

    meter.type = slot->getSpecs().numChannels == 1 ? kobu::VuMeter::SingleLevel : kobu::VuMeter::StereoHorizontal;

    // A stereo meter starts silent rather than falling from where it stood.
    if (meter.type == kobu::VuMeter::StereoHorizontal)
        meter.setLevels (-100.0f, -100.0f);

    // The target list includes the send node itself, so a size of 1 means nobody is receiving and
    // the meter stays hidden.
    meter.setVisible (slot->getSendNode() != nullptr && slot->getTargetList().size() > 1);
}

juce::String GlobalRoutingNodeBase::Editor::getStatusText() const
{
    auto* node = getNode();

    if (node == nullptr)
        return {};

    kobu::ReadWriteSpinLock::ScopedReadLock sl (node->getConnectionLock());

    // A connection error takes precedence over any description of the targets.
    if (node->getConnectionResult().isNotEmpty())
        return node->getConnectionResult();

    auto* slot = node->getCurrentSlot();
    auto* sendNode = slot != nullptr ? slot->getSendNode() : nullptr;

    if (sendNode == nullptr)
        return {};

    // The live receivers come first in the list, the send node last.
    auto targets = slot->getTargetList();
    // Works on a copy, so the slot's own list keeps its send node. With four entries, three
    // receivers remain and a source reports "Connected to 3 targets".
    targets.removeLast();

    if (targets.isEmpty())
        return {};

    if (! node->isSource())
        return "Connected to `" + sendNode->getId() + "`";

    if (targets.size() == 1)
    {
        auto* receiver = dynamic_cast<NodeBase*> (targets.getFirst().get());
        return receiver != nullptr ? "Connected to `" + receiver->getId() + "`" : juce::String();
    }

    return "Connected to " + juce::String (targets.size()) + " targets";
}

void GlobalRoutingNodeBase::Editor::resized()
{
    auto* node = getNode();
    const bool send = node != nullptr && node->isSource();
    const int w = getWidth(), h = getHeight(), r = juce::jmin (h, 32);

    // 30 is the meter's 14 pixels plus a margin of 8 above and below. At height 130 the meter is
    // 14 high; at height 52 only 20 pixels remain under the top row, so it shrinks to 4.
    meter.setBounds (8, r + 8, juce::jmax (w - 16, 0), h - r >= 30 ? 14 : juce::jmax (h - r - 16, 0));

    // Stays 0 for a receiver, so the selector takes over the space of the hidden button: at width
    // 256 it is 220 wide, against 188 on a send node.
    int q = 0;

    if (send)
    {
        q = juce::jmin (w, r);
        newButton.setBounds (5, 5, juce::jmax (q - 10, 0), juce::jmax (r - 10, 0));
    }

    newButton.setVisible (send);

    const int m = juce::jmin (w - q, r);
    debugButton.setBounds (w - m + 5, 5, juce::jmax (m - 10, 0), juce::jmax (r - 10, 0));
    slotSelector.setBounds (q + 2, 2, juce::jmax (w - q - m - 4, 0), juce::jmax (r - 4, 0));
}

void GlobalRoutingNodeBase::Editor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), r = juce::jmin (h, 32);
    const juce::Rectangle<float> box (5.0f, (float) r + 5.0f, (float) juce::jmax (w - 10, 0), (float) juce::jmax (h - r - 10, 0));

    g.setColour (juce::Colour (0xff262626));
    g.fillRect (box);
    g.setColour (juce::Colour (0xff060609));
    g.drawRect (box, 1.0f);

    const juce::Rectangle<float> textArea (10.0f, (float) r + 10.0f, (float) juce::jmax (w - 20, 0), (float) juce::jmax (h - r - 20, 0));
    // The connection lock is held only inside this call, so the drawing below runs without it.
    const auto text = getStatusText();

    if (text.isEmpty() || textArea.isEmpty())
        return;

    auto& renderer = getStatusRenderer (text);
    renderer.getHeightForWidth (textArea.getWidth());
    renderer.draw (g, textArea.toNearestInt(), textArea);
}

// Parses again only when the text differs from the cached one, since paint() runs on every tick.
// The returned reference is valid until a call with another text replaces the renderer.
kobu::MarkdownRenderer& GlobalRoutingNodeBase::Editor::getStatusRenderer (const juce::String& text)
{
    if (statusRenderer == nullptr || text != statusRendererText)
    {
        kobu::MarkdownLayout::StyleData style;
        style.fontSize = 13.0f;
        style.textColour = juce::Colours::white.withAlpha (0.8f);
        style.codeColour = juce::Colours::white.withAlpha (0.8f);

        statusRenderer = std::make_unique<kobu::MarkdownRenderer> (text);
        statusRenderer->setStyleData (style);
        statusRenderer->parse();
        statusRendererText = text;
    }

    return *statusRenderer;
}

void GlobalRoutingNodeBase::Editor::timerCallback()
{
    if (auto* node = getNode())
    {
        kobu::ReadWriteSpinLock::ScopedReadLock sl (node->getConnectionLock());

        if (auto* slot = node->getCurrentSlot())
        {
            // The slot's peaks are scaled by this node's own gain, so nodes sharing a slot can
            // show different levels.
            const auto gain = (float) node->getGainValue();
            meter.setPeak (slot->getPeak (0) * gain, slot->getPeak (1) * gain);
        }
    }

    repaint();
}

} // namespace vantra::routing
