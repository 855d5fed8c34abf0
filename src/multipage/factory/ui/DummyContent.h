#pragma once

#include "multipage/ui/PlaceholderContentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::multipage::factory
{

/** The content of a placeholder that no registered creator fills: it asks the state's
    placeholderComponentCreator for a component of its "ContentType" and shows it, or draws a
    framed box labelled "Placeholder for " and the content type.
*/
class DummyContent : public juce::Component,
                     public PlaceholderContentBase
{
public:
    DummyContent (Dialog& rootDialog, const juce::var& infoObject);

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<juce::Component> contentComponent;
    juce::String contentType;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyContent)
};

} // namespace kobu::multipage::factory
