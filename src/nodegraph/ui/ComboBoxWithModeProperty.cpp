/*
 * Keeps a combo box's text and a node property equal in both directions without a feedback loop.
 * The box listens to itself, so a pick runs comboBoxChanged(), which stores the text; a property
 * change runs valueTreeCallback(), which sets the text without a notification and so does not come
 * back as a write.
 */
#include "nodegraph/ui/ComboBoxWithModeProperty.h"

namespace vantra
{

ComboBoxWithModeProperty::ComboBoxWithModeProperty (const juce::String& defaultValue, const juce::Identifier& propertyId)
    : mode (propertyId, defaultValue)
{
    // The shared pointer of the weak references exists from here on, so that a property change
    // on another thread only copies it.
    juce::WeakReference<ComboBoxWithModeProperty> { this };

    addListener (this);
    setColour (juce::ComboBox::textColourId, juce::Colour (textColour));
    setLookAndFeel (&comboLookAndFeel);
}

ComboBoxWithModeProperty::~ComboBoxWithModeProperty()
{
    // The callback holds a raw this, so it is dropped before anything else. The look and feel is a
    // member and is gone before the ComboBox base is destroyed, hence the reset to nullptr below.
    mode.setCallback ({}, false);
    removeListener (this);
    setLookAndFeel (nullptr);
}

void ComboBoxWithModeProperty::initialiseFromNode (const juce::StringArray& itemTexts, ObjectWithValueTree* node)
{
    if (initialised)
        return;

    clear (juce::dontSendNotification);
    addItemList (itemTexts, 1);

    undoManager = node != nullptr ? node->getUndoManager() : nullptr;
    mode.initialise (node);
    mode.setCallback ([this] (juce::Identifier id, juce::var v) { valueTreeCallback (id, v); }, true);
    initialised = true;
}

void ComboBoxWithModeProperty::valueTreeCallback (const juce::Identifier&, const juce::var& newValue)
{
    const auto text = newValue.toString();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        setText (text, juce::dontSendNotification);
        return;
    }

    juce::WeakReference<ComboBoxWithModeProperty> safeThis (this);

    juce::MessageManager::callAsync ([safeThis, text]
    {
        if (auto* box = safeThis.get())
            box->setText (text, juce::dontSendNotification);
    });
}

void ComboBoxWithModeProperty::comboBoxChanged (juce::ComboBox*)
{
    if (initialised)
        mode.storeValue (getText(), undoManager);
}

} // namespace vantra
