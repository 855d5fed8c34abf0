#pragma once

#include "ui/css/FlexboxComponent.h"
#include "ui/widgets/ScrollbarFader.h"

namespace kobu::simple_css
{

/** A flex container that scrolls: a juce::Viewport shows a FlexboxComponent whose width
    follows the frame and whose height is what its layout needs. Everything a container is
    asked is forwarded to that content, so owners treat both kinds alike.

    The viewport takes the sheet of its content: one rule styles both, the viewport drawing the
    background and applying the margin, the content laying out the items. Content taller than
    the frame is made narrower by the scroll bar's thickness (13 pixels), so that it does not
    run under the bar. Without children the viewport paints its :empty state and the text
    "No child elements".
*/
class FlexboxViewport : public juce::Component,
                        public FlexboxContainer
{
public:
    explicit FlexboxViewport (const Selector& s);
    ~FlexboxViewport() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setInlineStyle (const juce::String& css) override;
    void setCSS (StyleSheet::Collection& collection) override;
    void rebuildLayout() override;
    void addFlexItem (juce::Component& c) override;
    juce::Component* removeFlexItem (juce::Component& c) override;

    juce::Viewport viewport;
    ScrollbarFader scrollbarFader;
    FlexboxComponent content;
    Selector selector;
    StyleSheet::Ptr styleSheet;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexboxViewport)
};

} // namespace kobu::simple_css
