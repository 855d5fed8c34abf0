#include "markdown/ui/codeeditor/TextEditor.h"

namespace vesk
{

TextEditor::TextEditor (TextDocument& documentToUse)
    : document (documentToUse)
{
    setWantsKeyboardFocus (true);
}

TextEditor::~TextEditor() = default;

void TextEditor::insert (const juce::String& text)
{
    const juce::ScopedValueSetter<bool> scope (inserting, true);
    const auto now = (double) juce::Time::getApproximateMillisecondCounter();

    if (now > lastInsertTime + 400.0)
        lastInsertTime = (double) juce::Time::getApproximateMillisecondCounter();

    for (int i = 0; i < document.getSelections().size(); ++i)
    {
        Transaction t;
        t.span = document.getSelection (i);
        t.text = text;

        Transaction::Undoable action (document, [this, i] (const Transaction& r)
        {
            if (r.reverse == 1)
                document.setSelection (i, TextSpan (r.span.to, r.span.to), true);
            else
                document.setSelection (i, r.span, true);

            if (r.dirtyArea.getWidth() > 0.0f && r.dirtyArea.getHeight() > 0.0f)
                repaint();
        }, t);

        action.perform();
    }

    if (text.isEmpty())
        stopTimer();
}

void TextEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff262626));
    const juce::Font font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    g.setFont (font);
    const auto rowHeight = (int) std::ceil (font.getHeight());
    const auto columnWidth = font.getStringWidthFloat ("M");

    for (int row = 0; row < document.getNumRows() && row * rowHeight < getHeight(); ++row)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawText (document.rowText (row), 4, row * rowHeight, getWidth() - 8, rowHeight, juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colours::white);

    for (const auto& s : document.getSelections())
    {
        const auto x = 4.0f + columnWidth * (float) TextDocument::tabColumns (document.rowText (s.from.x), s.from.y);
        g.fillRect (x, (float) (s.from.x * rowHeight), 1.5f, (float) rowHeight);
    }
}

} // namespace vesk
