/*
 * Shows a row of radio buttons, one for the single sample and one for each available provider,
 * above the editor that suits the buffer's current provider. Setting the data builds the buttons
 * anew; a click sets the provider on the buffer. Both then go through rebuildEditor(), which reads
 * the choice back from the buffer, so the buffer and not the button row decides what is shown.
 */
#include "complexdata/ui/XYZMultiChannelAudioBufferEditor.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"

namespace kobu
{

XYZMultiChannelAudioBufferEditor::XYZMultiChannelAudioBufferEditor() = default;

XYZMultiChannelAudioBufferEditor::~XYZMultiChannelAudioBufferEditor()
{
    contentEditor.reset();

    for (auto* b : buttons)
        b->removeListener (this);
}

juce::Array<juce::Identifier> XYZMultiChannelAudioBufferEditor::getAvailableProviderIds (const MultiChannelAudioBuffer& buffer)
{
    juce::Array<juce::Identifier> ids;

    // Without a registry the list stays empty, and only the single sample button is offered.
    if (auto* registry = buffer.getMultiSampleRegistry())
        for (const auto& id : registry->getProviderIds())
            if (! buffer.getExcludedProviderIds().contains (id))
                ids.add (id);

    return ids;
}

void XYZMultiChannelAudioBufferEditor::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    auto* audio = dynamic_cast<MultiChannelAudioBuffer*> (newData);

    // Null or data of another type is ignored: the previous buffer, buttons and content stay.
    if (audio == nullptr)
        return;

    // Has to come before rebuildEditor(), which gets the buffer through getDataAs().
    ComplexDataEditorComponent::setComplexDataUIBase (audio);

    for (auto* b : buttons)
        b->removeListener (this);

    buttons.clear();

    // Stays null when the buffer has no provider, which addButton() takes to mean the single
    // sample.
    juce::Identifier current;

    if (auto* p = audio->getCurrentXYZProvider())
        current = p->getId();

    addButton (MultiChannelAudioBuffer::singleSampleId, current);

    for (const auto& id : getAvailableProviderIds (*audio))
        addButton (id, current);

    rebuildEditor();
}

void XYZMultiChannelAudioBufferEditor::addButton (const juce::Identifier& id, const juce::Identifier& current)
{
    // The id becomes the button's name, and buttonClicked() turns that name back into the id; a
    // friendlier name would select the wrong provider.
    auto* b = buttons.add (new juce::TextButton (id.toString()));
    b->setClickingTogglesState (true);
    b->setRadioGroupId (radioGroupId, juce::dontSendNotification);

    const bool isCurrent = id == current || (id == MultiChannelAudioBuffer::singleSampleId && current.isNull());
    // Set silently and before the listener is added, so that building the row doesn't set a
    // provider on the buffer.
    b->setToggleState (isCurrent, juce::dontSendNotification);

    if (auto* laf = getEditorLookAndFeel())
        b->setLookAndFeel (laf);

    b->addListener (this);
    addAndMakeVisible (b);
}

void XYZMultiChannelAudioBufferEditor::buttonClicked (juce::Button* b)
{
    // A radio group tells the button that turns off too.
    if (! b->getToggleState())
        return;

    if (auto* audio = getDataAs<MultiChannelAudioBuffer>())
    {
        // Must precede the rebuild, which asks the buffer for its current provider.
        audio->setXYZProvider (juce::Identifier (b->getName()));
        rebuildEditor();
    }
}

void XYZMultiChannelAudioBufferEditor::rebuildEditor()
{
    auto* audio = getDataAs<MultiChannelAudioBuffer>();

    if (audio == nullptr)
        return;

    std::unique_ptr<juce::Component> next;

    if (auto* provider = audio->getCurrentXYZProvider())
    {
        std::unique_ptr<ComplexDataUIBase::EditorBase> editor (provider->createEditor());

        if (auto* c = dynamic_cast<juce::Component*> (editor.get()))
        {
            // Ownership passes from the EditorBase pointer to the Component pointer, so that only
            // one of them deletes the object. An editor that is no component is deleted at the end
            // of this block, and the content stays empty.
            editor.release();
            next.reset (c);
        }

        if (auto* e = dynamic_cast<ComplexDataUIBase::EditorBase*> (next.get()))
            e->setComplexDataUIBase (audio);
    }
    else
    {
        auto display = std::make_unique<MultiChannelAudioBufferDisplay>();
        display->setComplexDataUIBase (audio);
        next = std::move (display);
    }

    // Deletes the previous content, which takes itself out of this component as it goes.
    contentEditor = std::move (next);

    if (contentEditor != nullptr)
        addAndMakeVisible (*contentEditor);

    // Called directly because the size hasn't changed, and the new children would otherwise have
    // no bounds.
    resized();
}

void XYZMultiChannelAudioBufferEditor::resized()
{
    const int w = getWidth();
    const int h = juce::jmin (getHeight(), buttonRowHeight);

    if (buttons.size() > 0)
    {
        // Whole pixels: a width of 100 with 3 buttons gives 33 each and leaves the last pixel
        // free.
        const int buttonWidth = w / buttons.size();
        int x = 0, remaining = w;

        for (auto* b : buttons)
        {
            const int bw = juce::jmin (buttonWidth, remaining);
            b->setBounds (x, 0, bw, h);
            x += bw;
            remaining -= bw;
        }
    }

    // In a component lower than the button row the buttons take all the height and the content
    // gets 0.
    if (contentEditor != nullptr)
        contentEditor->setBounds (0, h, w, getHeight() - h);
}

} // namespace kobu
