/*
 * Offers the sample maps of a pool in a combo box below an item display and keeps the two in step.
 * Choosing an entry loads wildcard plus entry text into the buffer; a buffer event leads back
 * through updateComboBoxItem(), which selects the entry named by the buffer's reference. The list
 * is filled once, in the constructor, so a name that is not in it leaves the selection as it was.
 */
#include "modules/sampler/ui/XYZSampleMapProviderEditor.h"

#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolCollection.h"

namespace kobu
{

XYZSampleMapProvider::Editor::Editor (XYZSampleMapProvider& p)
    : provider (&p)
{
    mapSelector.setColour (juce::ComboBox::textColourId, juce::Colour (0xffaaaaaa));
    mapSelector.addListener (this);

    // The maps of the active expansion, or of the project: the one at position i is item i + 1.
    if (auto* handler = p.getHandlerForName ({}))
    {
        if (auto* collection = handler->getPoolCollection())
        {
            const auto references = collection->getSampleMapPool().collectAllReferences();

            // The ids start at 1 because a ComboBox uses 0 for "nothing selected". Empty
            // references leave gaps: with the second of three empty, the ids are 1 and 3, so an id
            // has to be asked from its item and not worked out from the row.
            for (int i = 0; i < references.size(); ++i)
            {
                const auto text = references.getReference (i).getReferenceString();

                if (text.isNotEmpty())
                    mapSelector.addItem (text, i + 1);
            }
        }
    }

    addAndMakeVisible (display);
    addAndMakeVisible (mapSelector);
}

XYZSampleMapProvider::Editor::~Editor()
{
    mapSelector.removeListener (this);

    if (auto* b = buffer.get())
        b->removeEventListener (this);
}

void XYZSampleMapProvider::Editor::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    display.setComplexDataUIBase (newData);

    if (auto* old = buffer.get())
        old->removeEventListener (this);

    buffer = dynamic_cast<MultiChannelAudioBuffer*> (newData);

    if (auto* b = buffer.get())
        b->addEventListener (this);

    // The new buffer may hold a map already, for which no event will come, so the box is set once
    // here.
    updateComboBoxItem();
}

void XYZSampleMapProvider::Editor::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateComboBoxItem();
        return;
    }

    // A load on another thread tells its listeners there: the combo box follows on the
    // message thread.
    juce::Component::SafePointer<Editor> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* e = safeThis.getComponent())
            e->updateComboBoxItem();
    });
}

void XYZSampleMapProvider::Editor::updateComboBoxItem()
{
    auto* b = buffer.get();
    auto* p = provider.get();

    if (b == nullptr || p == nullptr)
        return;

    const auto wildcard = p->getWildcard();
    const auto reference = b->toBase64String();

    if (! reference.contains (wildcard))
        return;

    const auto name = reference.fromFirstOccurrenceOf (wildcard, false, false);

    if (name.isEmpty())
        return;

    // The selection is made later on the message thread, when the editor may be gone; the box is
    // therefore held by a SafePointer and the name by value.
    juce::Component::SafePointer<juce::ComboBox> box (&mapSelector);

    juce::MessageManager::callAsync ([box, name]
    {
        auto* b = box.getComponent();

        if (b == nullptr)
            return;

        for (int i = 0; i < b->getNumItems(); ++i)
        {
            if (b->getItemText (i) == name)
            {
                // No notification is sent, since comboBoxChanged() would otherwise load the map
                // that the buffer holds already.
                b->setSelectedId (b->getItemId (i), juce::dontSendNotification);
                return;
            }
        }
    });
}

void XYZSampleMapProvider::Editor::comboBoxChanged (juce::ComboBox* box)
{
    auto* p = provider.get();
    auto* b = buffer.get();

    if (p == nullptr || b == nullptr || box == nullptr)
        return;

    b->fromBase64String (p->getWildcard() + box->getText());
}

void XYZSampleMapProvider::Editor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // At 200 x 100 the box gets y = 72, width 190 and height 28, and the display y = 10, width 200
    // and height 52. The jmin() calls keep the sizes from going negative in a small component.
    const int boxHeight = juce::jmin (h, 28);
    mapSelector.setBounds (0, h - boxHeight, w - juce::jmin (w, 10), boxHeight);

    const int above = h - boxHeight;
    const int rest = above - juce::jmin (above, 10);
    const int top = juce::jmin (rest, 10);
    display.setBounds (0, top, w, rest - top);
}

} // namespace kobu
