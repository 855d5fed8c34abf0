#pragma once

#include "markdown/ui/codeeditor/Autocomplete.h"
#include "markdown/ui/codeeditor/TextDocument.h"

namespace vesk
{

/** The code editor: types at every caret of its document, with the code document's undo
    manager as the only history.

    It draws the document through a view transform (a zoom and a translation, the line-number
    gutter on the left). refreshView() recomputes the transform and everything that depends
    on it: the selection outline, the caret, the gutter, the scroll bars, the visible rows and
    the scopes around the top of the view. Painting shows the rows and carets plainly.
*/
class TextEditor : public juce::Component,
                   public juce::ScrollBar::Listener,
                   private TextDocument::FoldListener,
                   private juce::Timer
{
public:
    explicit TextEditor (TextDocument& documentToUse);
    ~TextEditor() override;

    using ParameterList = juce::Array<Autocomplete::ParameterSelection::Ptr>;

    /** One change of the placeholder list, in the code document's undo history. */
    struct Action : public juce::UndoableAction
    {
        Action (TextEditor& e, const ParameterList& previous, const ParameterList& next,
                Autocomplete::ParameterSelection::Ptr previousCurrentToUse, Autocomplete::ParameterSelection::Ptr nextCurrentToUse);

        bool perform() override;
        bool undo() override;

        juce::WeakReference<TextEditor> editor;
        ParameterList previousParameters, nextParameters;
        Autocomplete::ParameterSelection::Ptr previousCurrent, nextCurrent;
    };

    /** Types the text at every selection, in order; each caret ends after its text. The view
        then keeps the last caret in sight, and a folded range that hides the last caret's row
        opens.
    */
    void insert (const juce::String& text);

    void setParameterSelections (const ParameterList& list, Autocomplete::ParameterSelection::Ptr current, bool undoable);
    void clearParameterSelections()                         { setParameterSelections ({}, nullptr, true); }

    /** Opens the completion popup for the word in the span, which the accepted entry will
        replace: it offers the names of the document (Autocomplete::collectWords) that begin
        with that word. The popup lies below the word in the nearest enclosing
        kobu::TopLevelWindowWithOptionalOpenGL, or in the editor when there is none, and
        listens to the editor's keys.
    */
    void showAutocomplete (const TextSpan& spanToComplete);

    /** Closes the popup and inserts the accepted text (none for an empty text) in place of
        the completed word; each range of the text becomes a placeholder. A deferred close
        runs after the current event, and not at all once the editor is gone.
    */
    void closeAutocomplete (bool deferred, const juce::String& text, const juce::Array<juce::Range<int>>& ranges);

    std::unique_ptr<Autocomplete> completionPopup;
    TextSpan completionSpan;
    ParameterList parameters;
    Autocomplete::ParameterSelection::Ptr currentParameter;
    juce::CodeDocument::Position completionEndPosition;

    TextDocument& getDocument() noexcept                    { return document; }

    /** The word that ends at the single caret (letters, digits, "_" and dots, starting with a
        letter or "_") and its span; empty when there is none or the selection is not one caret.
    */
    juce::String getWordBeforeCaret (TextSpan& span) const;

    /** Types a text as a key does: inserts it and then updates the completion, opening the
        popup when a word character made the word long enough (and autoAutocomplete is set).
    */
    void typeText (const juce::String& text);

    /** Selects the next placeholder (or the one before); past the last one the placeholders
        are cleared and the caret goes to the end of the completion that made them.
    */
    void stepToNextParameter (bool forward);

    /** The point of the text under a position of the editor. */
    juce::Point<int> getPointAt (juce::Point<float> position) const;

    /** Opens the popup by itself while the user types (the "AutoAutocomplete" option). */
    bool autoAutocomplete = true;

    /** The length a word needs before the popup opens by itself. */
    static constexpr int minimumCompletionLength = 2;

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType cause) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    //==============================================================================
    /** The component that shows the outline of the selections. */
    struct Highlight : public juce::Component
    {
        Highlight()                                         { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override;

        juce::Path outline;
        juce::AffineTransform transform;
    };

    /** A plain child drawn over the text (caret, gutter, overlay). */
    struct Layer : public juce::Component
    {
        Layer()                                             { setInterceptsMouseClicks (false, false); }
        juce::AffineTransform transform;
        float scale = 1.0f;
    };

    /** A small component at the end of the marked row of an editor (normally this one). */
    struct RowEndMarker : public juce::Component
    {
        juce::WeakReference<TextEditor> editor;
    };

    /** A small component that stands inside the text after an anchor character of an editor
        (normally this one): a text, and an optional icon at its right end.
    */
    struct InlineComponent : public juce::Component
    {
        void paint (juce::Graphics& g) override;

        juce::WeakReference<TextEditor> editor;
        juce::Point<int> anchor;
        juce::String text;
        juce::Path shape;
        juce::Font font;
    };

    /** Recomputes the view transform and everything that depends on it. */
    void refreshView();

    /** Moves the view vertically by dy (clamped to the content), then refreshes it. */
    void shiftView (float dy);

    /** Puts a row at the top of the view. */
    void scrollToRow (int row);

    /** The row that holds the top edge of the view (the one before it when a row starts
        exactly at the edge).
    */
    int getFirstRowOnScreen() const;

    /** Scrolls so that the caret at the point is inside the view. */
    void scrollToKeepVisible (juce::Point<int> point);

    /** Appends the start rows of the entry and its nested entries that contain the row. */
    static void collectScopeRows (const FoldableLineRange* entry, juce::Array<int>& rows, int row);

    /** The gutter's width: the digits of the line count (at least 4) and the fold markers. */
    float getGutterWidth() const;

    /** Wraps the rows to the editor's width (or unwraps them) and lays everything out again. */
    void refreshLineWrapping();

    juce::AffineTransform getViewTransform() const          { return viewTransform; }

    float viewScale = 1.0f;
    float xTranslation = 0.0f;
    float verticalOffset = 0.0f;
    float horizontalOffset = 0.0f;
    float gutterScale = 1.0f;
    bool wrapLines = false;
    bool closeCompletionOnRefresh = true;
    bool collectScopes = true;
    bool showFoldMarkers = true;
    juce::Array<int> scopeRows;

    /** The width that the wrap width is computed from. */
    int wrapWidthSource = 0;

    Highlight highlight;
    Layer caret, gutter, overlay;
    juce::ScrollBar verticalScrollBar { true }, horizontalScrollBar { false };

    /** An optional component under the text; it takes twice its height from the usable
        height of the caret-in-view rule.
    */
    juce::Component* bottomComponent = nullptr;

    /** The marker placed at the end of the marked row (-1: none) by refreshView(). */
    std::unique_ptr<RowEndMarker> rowEndMarker;
    int markedRow = -1;

    /** The components placed inside the text by refreshView(). */
    juce::OwnedArray<InlineComponent> inlineComponents;

    double lastInsertTime = 0.0;

private:
    void timerCallback() override                           { stopTimer(); }
    void foldStateChanged (FoldableLineRange*) override;
    void completeNow (const juce::String& text, const juce::Array<juce::Range<int>>& ranges);
    void removeCompletionPopup (bool fade);
    void placeCompletionPopup();
    void updateCompletion (bool typedWordCharacter);
    void moveCarets (int keyCode, bool extend);
    void clampSelections();

    TextDocument& document;
    juce::AffineTransform viewTransform;
    bool settingScrollBars = false;
    bool inserting = false;
    bool completing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TextEditor)
    JUCE_DECLARE_NON_COPYABLE (TextEditor)
};

} // namespace vesk
