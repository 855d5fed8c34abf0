#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantra
{

/** Renders the markdown of a node's comment: the small part of markdown that comments use.

    Blocks: headings ("#" to "######"), paragraphs (lines joined up to an empty line), list
    items ("- ", "* ", "+ " or "1. ") and fenced code blocks ("```"). Inside text: **bold**,
    *italic* or _italic_, and `code`. Anything else is shown as written.

    Text is drawn in one colour, at a default size that headings scale up; code in the code
    face ("Menlo", which stands for the embedded monospaced face here). Each block lies below
    the one before it, after the gap that it asks for; its height follows from the width it is
    laid out in.

    @code
    CommentRenderer r;
    r.setText (comment);
    r.setTextColour (juce::Colours::white);
    r.parse();
    const auto h = r.getHeightForWidth (300.0f);
    r.draw (g, area);
    @endcode
*/
class CommentRenderer
{
public:
    CommentRenderer() = default;

    /** Stores a new text (carriage returns removed); it is shown once parse() ran. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept             { return text; }

    void setTextColour (juce::Colour newColour)              { colour = newColour; }
    void setDefaultFontSize (float newSize)                  { fontSize = juce::jmax (1.0f, newSize); }

    /** Turns the text into its blocks, in the current colour and size. */
    void parse();

    int getNumBlocks() const noexcept                        { return blocks.size(); }

    /** The text a block shows, without its markers. */
    juce::String getBlockText (int index) const              { return juce::isPositiveAndBelow (index, blocks.size()) ? blocks.getReference (index).content.getText() : juce::String(); }

    /** The height of all blocks, with their gaps, laid out at that width. */
    float getHeightForWidth (float width) const;

    /** Draws the blocks one below the other from the top of the area, each cut to the height
        that remains.
    */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;

private:
    struct Block
    {
        juce::AttributedString content;
        float gapBefore = 0.0f;
    };

    void addBlock (const juce::String& line, float scale, bool bold, bool code, const juce::String& prefix = {});
    void appendInline (juce::AttributedString& s, const juce::String& line, juce::Font font) const;
    static juce::TextLayout layout (const juce::AttributedString& s, float width);

    juce::String text;
    juce::Colour colour { juce::Colours::white };
    float fontSize = 15.0f;
    juce::Array<Block> blocks;
};

} // namespace vantra
