#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/laf/PopupLookAndFeel.h"
#include "ui/tiles/FloatingTileContent.h"

namespace kobu
{

/** The panel "Note": free text that the user writes, kept in the layout under "Text".

    A multi-line, word-wrapping text editor in a transparent box below a 16-pixel strip; the
    return key starts a new line. The text is taken from the editor only when the layout is
    written. In a tile that respects fixed heights the note is 150 pixels high.
*/
class Note : public juce::Component,
             public FloatingTileContent,
             public juce::TextEditor::Listener
{
public:
    enum NotePropertyId
    {
        Text = FloatingTileContent::numPropertyIds,   ///< 7
        numNotePropertyIds
    };

    explicit Note (FloatingTile* parentTile);
    ~Note() override;

    static juce::Identifier getPanelTypeId()                        { static const juce::Identifier id ("Note"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelTypeId(); }

    /** The base keys and "Text" (not written when empty). */
    juce::var toDynamicObject() const override;

    /** The base keys; "Text" goes into the editor (a missing key empties it). */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numNotePropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    int getFixedHeight() const override                             { return 150; }

    juce::TextEditor& getEditor() noexcept                          { return *editor; }

    /** The editor takes the panel below a 16-pixel strip. */
    void resized() override;

private:
    PopupLookAndFeel popupLookAndFeel;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (Note)
};

} // namespace kobu
