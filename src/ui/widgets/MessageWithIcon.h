#pragma once

#include "markdown/ui/MarkdownRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The content of a message box: the icon of its kind at the top left and the message beside
    it, wrapped to at most 600 pixels.

    The message is markdown, drawn by a MarkdownRenderer in the message style (the style's
    regular and bold fonts, its size and its text, link, code and headline colours; the
    renderer's defaults for the rest).
*/
class MessageWithIcon : public juce::Component
{
public:
    /** How the message is drawn: the fonts, the size and the four colours of its markdown
        (the renderer's own colours for links, code and headlines unless a look-and-feel says
        otherwise).
    */
    struct MessageStyle
    {
        juce::Font regularFont;
        juce::Font boldFont;
        float fontSize = 14.0f;
        juce::Colour textColour { 0xccffffff };
        juce::Colour linkColour { MarkdownLayout::StyleData().linkColour };
        juce::Colour codeColour { MarkdownLayout::StyleData().codeColour };
        juce::Colour headlineColour { MarkdownLayout::StyleData().headlineColour };
    };

    /** The drawing that a look-and-feel may give the message; the component's own defaults
        serve when the look-and-feel in charge does not implement it.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void paintMessage (MessageWithIcon& message, juce::Graphics& g);

        /** Font size 14, the text colour 0xccffffff and the markdown renderer's colours for
            links, code and headlines.
        */
        virtual MessageStyle getMessageStyle();

        /** The icon of a kind (PresetHandler::IconType: 0 info, 1 warning, 2 question,
            3 error); a null image for any other value.
        */
        virtual juce::Image createIcon (int iconType);
    };

    /** The widest text area. */
    static constexpr int maxTextWidth = 600;

    /** The icons are 74 x 82 pixels. */
    static constexpr int iconWidth = 74, iconHeight = 82;

    /** The message for the icon kind, styled by the look-and-feel (the alert-window font as
        the regular font, its title font as the bold one, unless the look-and-feel implements
        LookAndFeelMethods).
    */
    MessageWithIcon (int iconType, juce::LookAndFeel* laf, const juce::String& message);
    ~MessageWithIcon() override = default;

    void paint (juce::Graphics& g) override;

    int getIconType() const noexcept                            { return iconType; }
    const juce::String& getMessage() const noexcept             { return message; }
    const juce::Image& getIcon() const noexcept                 { return icon; }
    const MessageStyle& getStyle() const noexcept               { return style; }

    /** The renderer of the message, styled by the message style. */
    MarkdownRenderer& getRenderer() noexcept                    { return renderer; }

    /** The markdown style of a message style. */
    static MarkdownLayout::StyleData toMarkdownStyle (const MessageStyle& style);

    /** One of the four built-in icons (shared; a null image for other kinds): a light green
        glyph (i, !, ?, X) in a ring, with a dark outline.
    */
    static juce::Image getDefaultIcon (int iconType);

private:
    LookAndFeelMethods defaultMethods;
    int iconType;
    juce::String message;
    MessageStyle style;
    juce::Image icon;
    MarkdownRenderer renderer;

    JUCE_DECLARE_NON_COPYABLE (MessageWithIcon)
};

} // namespace kobu
