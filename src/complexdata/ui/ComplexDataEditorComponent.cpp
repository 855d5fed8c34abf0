#include "complexdata/ui/ComplexDataEditorComponent.h"

#include "update/SafeAsyncCall.h"

namespace kobu
{

ComplexDataEditorComponent::ComplexDataEditorComponent()
{
    setOpaque (false);
}

ComplexDataEditorComponent::ComplexDataEditorComponent (Registration r)
    : registration (r)
{
    setOpaque (false);
}

ComplexDataEditorComponent::~ComplexDataEditorComponent()
{
    if (auto* d = data.get(); d != nullptr && registration == Registration::component)
        d->removeEventListener (this);

    setLookAndFeel (nullptr);
    masterReference.clear();
}

void ComplexDataEditorComponent::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    if (auto* old = data.get(); old != nullptr && registration == Registration::component)
        old->removeEventListener (this);

    data = newData;

    if (newData != nullptr && registration == Registration::component)
        newData->addEventListener (this);

    refresh();
}

void ComplexDataEditorComponent::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType, juce::var)
{
    refreshOnMessageThread();
}

void ComplexDataEditorComponent::refreshOnMessageThread()
{
    // Events of another thread (the synchronous event of a resize) post one refresh at a time:
    // the refresh that is waiting shows whatever arrived before it runs.
    SafeAsyncCall::callOnMessageThread (*this, &ComplexDataEditorComponent::refreshPosted,
                                        [] (ComplexDataEditorComponent& c) { c.refresh(); });
}

void ComplexDataEditorComponent::refresh()
{
    refreshContent();
    repaint();
}

} // namespace kobu
