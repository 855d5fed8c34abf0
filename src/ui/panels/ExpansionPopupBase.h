#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/ControlledObject.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "resources/expansions/ExpansionHandler.h"
#include "ui/laf/BlackTextButtonLookAndFeel.h"
#include "ui/panels/ExpansionPathFactory.h"

namespace kobu
{

/** The base of the expansion edit bar's popups: a row of controls at the top (topHeight
    pixels) above a markdown sheet, 10 pixels in from every edge.

    A popup closes its floating-tile popup as soon as the expansion handler reports a loaded
    expansion (asynchronously, and only while the popup still exists).
*/
class ExpansionPopupBase : public juce::Component,
                           public ControlledObject,
                           public ExpansionHandler::Listener
{
public:
    explicit ExpansionPopupBase (MainController* mc);
    ~ExpansionPopupBase() override;

    /** Builds the content; called once after construction, before the popup shows. */
    virtual void initialise() = 0;

    void expansionPackLoaded (Expansion* e) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Sets the sheet and the popup's size: the width by the top height, the sheet's height
        and 20 pixels.
    */
    void setContent (const juce::String& markdownText, int width, int topHeightToUse);

    /** The popup's bounds without the top area, reduced by 10 on every side. */
    juce::Rectangle<int> getMarkdownArea() const;

    int getTopHeight() const noexcept                                { return topHeight; }
    MarkdownRenderer& getRenderer() noexcept                         { return renderer; }
    const juce::String& getMarkdownText() const noexcept             { return markdownText; }

protected:
    ExpansionHandler* getHandler();

    int topHeight = 0;
    MarkdownRenderer renderer { {} };
    ExpansionPathFactory factory;
    BlackTextButtonLookAndFeel buttonLaf;

private:
    juce::String markdownText;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExpansionPopupBase)
    JUCE_DECLARE_NON_COPYABLE (ExpansionPopupBase)
};

} // namespace kobu
