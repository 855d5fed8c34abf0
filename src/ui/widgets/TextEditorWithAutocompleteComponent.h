#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/widgets/ScrollbarFader.h"

namespace kobu
{

/**
    A mix-in that gives a single-line text editor a list of suggestions.

    While the user types, a popup below the editor lists the known entries that contain the
    last comma-separated word of the text (case-insensitive, in the entries' order). The cursor
    keys or the mouse move through it; Return or a double click accepts the selected entry,
    which replaces only that last word, so the editor can hold a comma-separated list:

    @code
    "foo, ba" + the entry "bar"  ->  "foo, bar"
    @endcode

    The popup follows the text 400 ms after the last keystroke, fades in and out, and closes
    when the editor's component moves or changes size, when nothing matches, or on Escape.
    Closing is always posted to a later turn of the message loop, so the popup is never
    deleted inside its own callbacks.

    The concrete class is a juce::Component that owns the editor: it registers this object as
    a listener of the editor and the navigator as its key listener, and fills
    autocompleteItems. Message thread only.
*/
class TextEditorWithAutocompleteComponent : public juce::Timer,
                                            public juce::TextEditor::Listener
{
public:
    /** The drawing of the popup; a look-and-feel takes part by deriving from it. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawAutocompleteList (juce::Graphics& g, juce::TextEditor& editor, const juce::StringArray& rows,
                                           int selectedRowInView, juce::Rectangle<float> area);

        virtual void drawAutocompleteItem (juce::Graphics& g, TextEditorWithAutocompleteComponent* owner,
                                           const juce::String& text, bool selected, juce::Rectangle<float> area);
    };

    /** An ancestor that supplies entries (useDynamicItems) or hosts the popup. */
    class Parent
    {
    public:
        virtual ~Parent() = default;
        virtual juce::StringArray getItemsForKey (const juce::Identifier& key) = 0;
        virtual bool hostsPopup() const                             { return false; }
    };

    /** The cursor keys, Tab and the selection while the editor has the focus. */
    struct AutocompleteNavigator : public juce::KeyListener
    {
        explicit AutocompleteNavigator (TextEditorWithAutocompleteComponent& o) : owner (o) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

        TextEditorWithAutocompleteComponent& owner;
    };

    /** The popup. */
    class Autocomplete : public juce::Component,
                         public juce::ScrollBar::Listener,
                         public juce::ComponentMovementWatcher
    {
    public:
        Autocomplete (TextEditorWithAutocompleteComponent& owner, int numVisibleRows);
        ~Autocomplete() override;

        /** The entries that contain the last comma-separated word of the text. */
        void updateFilter (const juce::String& text);

        void selectRow (int row);

        /** Writes the selected entry into the editor and closes the popup. */
        void dismiss();

        const juce::StringArray& getShownItems() const noexcept  { return shownItems; }
        int getSelectedRow() const noexcept                     { return selectedRow; }
        juce::Range<double> getVisibleRows() const              { return scrollBar.getCurrentRange(); }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent&) override  { dismiss(); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void resized() override;

        void scrollBarMoved (juce::ScrollBar*, double) override   { repaint(); }
        void componentMovedOrResized (bool wasMoved, bool wasResized) override;
        void componentPeerChanged() override                    {}
        void componentVisibilityChanged() override;

    private:
        void scrollToShow (int row);

        juce::ScrollBar scrollBar { true };
        ScrollbarFader fader;
        const int numVisibleRows;
        int selectedRow = 0;
        LookAndFeelMethods defaultLookAndFeel;
        juce::StringArray allItems, shownItems;
        juce::WeakReference<TextEditorWithAutocompleteComponent> ownerRef;
    };

    TextEditorWithAutocompleteComponent();
    ~TextEditorWithAutocompleteComponent() override;

    virtual juce::TextEditor& getEditor() = 0;
    virtual juce::Identifier getItemsKey() const = 0;

    /** Called when the selection of the popup moves; with previewSelection the entry is shown
        in the editor.
    */
    virtual void onRowSelected (int row, const juce::String& text);

    /** Opens, filters or closes the popup for the text. */
    void refreshPopup (const juce::String& text);

    /** Closes the popup on a later turn of the message loop (fading out). */
    void closePopupAsync();

    /** Closes the popup now (fading out when shown). */
    void closePopup();

    Autocomplete* getPopup() const noexcept                 { return dynamic_cast<Autocomplete*> (popup.get()); }

    void textEditorTextChanged (juce::TextEditor&) override { startTimer (400); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void timerCallback() override;

    AutocompleteNavigator navigator { *this };
    std::unique_ptr<juce::Component> popup;
    juce::StringArray autocompleteItems;
    bool useDynamicItems = false;
    int numVisibleRows = 4;
    bool previewSelection = false;

protected:
    juce::Component* getOwnerComponent()                    { return dynamic_cast<juce::Component*> (this); }

private:
    Parent* findParent();

    JUCE_DECLARE_WEAK_REFERENCEABLE (TextEditorWithAutocompleteComponent)
    JUCE_DECLARE_NON_COPYABLE (TextEditorWithAutocompleteComponent)
};

} // namespace kobu
