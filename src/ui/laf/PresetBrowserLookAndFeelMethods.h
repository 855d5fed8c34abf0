#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The drawing of the preset browser: its background, the list columns and their rows, the
    tag buttons, the search bar, the modal dialog, the text buttons and the icon shapes.

    A look-and-feel takes part by deriving from this class next to its juce::LookAndFeel base;
    each part of the browser finds these methods by a dynamic cast of its current
    look-and-feel and falls back to the browser's own default look-and-feel when that fails.
    A scripted look-and-feel overrides the virtual methods to forward them to script callbacks.

    The colours and the font are plain members that the browser's options set; they are read
    afresh at every use. Message thread only.
*/
class PresetBrowserLookAndFeelMethods
{
public:
    virtual ~PresetBrowserLookAndFeelMethods() = default;

    /** "searchIcon" (a magnifier, turned by 180 degrees), "favorite_on" (a filled star) and
        "favorite_off" (its outline); an empty path for any other id.
    */
    virtual juce::Path createPresetBrowserIcons (const juce::String& id);

    /** Nothing while the background colour is fully transparent, else a vertical gradient
        from the background colour made brighter to the colour itself.
    */
    virtual void drawPresetBrowserBackground (juce::Graphics& g, juce::Component& browser);

    /** A faint rounded frame around the list area and, when given, the hint of an empty
        column centred in the column.
    */
    virtual void drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Component& column, int columnIndex,
                                       juce::Rectangle<int> listArea, const juce::String& emptyText);

    /** The font of the tag buttons (also used to measure them): the font at height 14. */
    virtual juce::Font getTagFont (juce::Component& tagButton);

    virtual void drawPresetBrowserTag (juce::Graphics& g, juce::Component& tagButton, bool hover, bool blinking,
                          bool value, bool selected, const juce::String& name, juce::Rectangle<int> position);

    /** The modal window: a veil, a panel around the area, the title above the input field and
        the message.
    */
    virtual void drawPresetBrowserDialog (juce::Graphics& g, juce::Component& dialog, juce::Rectangle<int> area,
                                      juce::Rectangle<int> labelArea, const juce::String& title,
                                      const juce::String& command);

    /** One row of a column, with a delete cross at its right end in delete mode. */
    virtual void drawPresetBrowserListItem (juce::Graphics& g, juce::Component& list, int columnIndex, int rowIndex,
                               const juce::String& itemName, juce::Rectangle<int> position,
                               bool rowIsSelected, bool deleteMode, bool hover);

    virtual void drawPresetBrowserSearchBar (juce::Graphics& g, juce::Component& editor, juce::Rectangle<int> area);

    /** The text of a text button of the browser in the highlight colour (dimmer while not
        highlighted or toggled), 1 pixel lower while pressed, with a faint fill while hovered.
    */
    void drawPresetBrowserButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown);

    /** The cross drawn on rows in delete mode. */
    static juce::Path createDeleteIcon();

    /** The path scaled uniformly to the largest size that fits the area, centred there;
        unchanged when the area or the path has no width or height.
    */
    static void scalePathInto (juce::Path& p, juce::Rectangle<float> area);

    /** The colour with its alpha set from a fraction, rounded to the nearest byte. */
    static juce::Colour withAlphaFraction (juce::Colour c, float fraction);

    juce::Colour backgroundColour { 0x00000000 };
    juce::Colour highlightColour { 0xffffa8a8 };
    juce::Colour textColour { 0xe6ffffff };
    juce::Colour modalBackgroundColour { 0xb2000000 };
    juce::Font font;
};

} // namespace kobu
