/*
 * Turns the key and velocity ranges of a buffer's items into one path and paints it. Content
 * events and resizing lead to refreshContent(), which rebuilds the path in pixels, and paint()
 * only fills what was built last. The path therefore depends on both the items and the area, and
 * resized() must set the area before it rebuilds.
 */
#include "modules/sampler/ui/SimpleSampleMapDisplay.h"

#include "complexdata/MultiChannelAudioBuffer.h"

namespace kobu
{

SimpleSampleMapDisplay::SimpleSampleMapDisplay() = default;

SimpleSampleMapDisplay::~SimpleSampleMapDisplay() = default;

void SimpleSampleMapDisplay::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    ComplexDataEditorComponent::onComplexDataEvent (type, value);
}

// The top edge comes from the end of the velocity range, as y grows downwards. In an area of 512 x
// 512 at 0, 0 a cell is 4 pixels wide and high, so keys [60, 61) with velocities [0, 128) give x =
// 241, y = 1, width 2 and height 510.
juce::Rectangle<float> SimpleSampleMapDisplay::getItemBounds (juce::Rectangle<float> a, juce::Range<int> keys, juce::Range<int> velocities)
{
    const float cw = a.getWidth() / 128.0f;
    const float ch = a.getHeight() / 128.0f;

    return { a.getX() + (float) keys.getStart() * cw + 1.0f,
             a.getBottom() - (float) velocities.getEnd() * ch + 1.0f,
             juce::jmax (0.0f, (float) keys.getLength() * cw - 2.0f),
             juce::jmax (0.0f, (float) velocities.getLength() * ch - 2.0f) };
}

void SimpleSampleMapDisplay::refreshContent()
{
    entryPath.clear();
    ++numRebuilds;

    auto* buffer = getDataAs<MultiChannelAudioBuffer>();

    if (buffer == nullptr)
        return;

    MultiChannelAudioBuffer::XYZItemList items;

    {
        // The lock covers only the copying of the list, so that a writer need not wait while the
        // path is built.
        ReadWriteSpinLock::ScopedReadLock sl (buffer->getDataLock());
        items = buffer->getXYZItems();
    }

    const float corner = 0.3f * area.getWidth() / 128.0f;

    for (const auto& item : items)
    {
        const auto b = getItemBounds (area, item.keyRange, item.velocityRange);
        entryPath.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), corner, corner, true, true, true, true);
    }
}

void SimpleSampleMapDisplay::resized()
{
    area = getLocalBounds().toFloat().reduced (3.0f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    refreshContent();
    repaint();
}

void SimpleSampleMapDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* buffer = getDataAs<MultiChannelAudioBuffer>())
        buffer->fromBase64String ({});
}

void SimpleSampleMapDisplay::paint (juce::Graphics& g)
{
    const auto frame = area.expanded (3.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawRect (frame, 1.0f);
    g.fillRect (frame);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.fillPath (entryPath);
}

} // namespace kobu
