#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "multipage/State.h"

namespace kobu::multipage::factory
{

/** Lets the markdown of a dialog show the image assets of its state: an image link "/logo"
    shows the Image asset with the id "logo", scaled to the width the text offers (a size
    annotation may only narrow it) in its own proportions.

    Asked before the file and web providers. Assets are decoded through the checked image
    decoder: a damaged or oversized embedded image gives no image. Message thread only.
*/
class AssetImageProvider : public MarkdownParser::ImageProvider
{
public:
    AssetImageProvider (MarkdownParser* parentToUse, State* stateToUse);

    /** The asset image for the link at the width; null without a matching Image asset. */
    juce::Image getImage (const MarkdownLink& url, float width) override;

    ImageProvider* clone (MarkdownParser* newParent) const override;
    int getPriority() const override                        { return 5; }
    juce::Identifier getId() const override;

private:
    State::Ptr state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetImageProvider)
};

} // namespace kobu::multipage::factory
