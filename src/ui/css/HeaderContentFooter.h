#pragma once

#include "ui/css/CSSRootComponent.h"
#include "ui/css/FlexboxViewport.h"

namespace kobu::simple_css
{

/** A CSS root holding a column: a "body" container with a "#header", a "#content" area
    (scrolling or not) and a "#footer". Until its owner gives it style sheets, the containers
    carry only their inline styles: the body a flex column, header and footer as wide as the
    body and as tall as they need, the content growing into the rest.
*/
class HeaderContentFooter : public juce::Component,
                            public CSSRootComponent
{
public:
    /** A frame whose content scrolls (a FlexboxViewport) or not (a FlexboxComponent). */
    explicit HeaderContentFooter (bool useViewport);
    ~HeaderContentFooter() override;

    /** Lays the body out again, also when its size did not change. */
    void resized() override;

    /** Called by owners after they installed new style sheets. */
    virtual void styleSheetsChanged() {}

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    FlexboxComponent body { Selector (ElementType::Body) };
    FlexboxComponent header { Selector ("#header") };
    std::unique_ptr<FlexboxContainer> content;
    FlexboxComponent footer { Selector ("#footer") };
    juce::DynamicObject::Ptr properties;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderContentFooter)
};

} // namespace kobu::simple_css
