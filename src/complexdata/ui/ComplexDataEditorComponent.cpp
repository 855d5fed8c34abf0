#include "complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

ComplexDataEditorComponent::ComplexDataEditorComponent()
{
    setOpaque (false);
}

ComplexDataEditorComponent::~ComplexDataEditorComponent()
{
    if (auto* d = data.get())
        d->removeEventListener (this);

    setLookAndFeel (nullptr);
    masterReference.clear();
}

void ComplexDataEditorComponent::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    if (auto* old = data.get())
        old->removeEventListener (this);

    data = newData;

    if (newData != nullptr)
        newData->addEventListener (this);

    refresh();
}

void ComplexDataEditorComponent::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        refresh();
        return;
    }

    // One posted refresh at a time, however many events arrive before it runs.
    if (refreshPosted.exchange (true))
        return;

    juce::WeakReference<ComplexDataEditorComponent> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* editor = safeThis.get())
        {
            editor->refreshPosted.store (false);
            editor->refresh();
        }
    });
}

void ComplexDataEditorComponent::refresh()
{
    refreshContent();
    repaint();
}

} // namespace kobu
