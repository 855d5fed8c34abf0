#pragma once

#include "markdown/ui/MarkdownDatabaseHolder.h"
#include "ui/laf/KobuShapeButton.h"

namespace kobu
{

class MarkdownPreview;
class PreviewSearchResults;

/** The bar across the top of a documentation preview.

    Icon buttons show or hide the table of contents, step through the page history, call the
    preview's rebuild hook, switch between the dark and the light colour scheme, between
    dragging and selecting and editing on or off; typing into the search field opens the
    search popup under it. The preview's view options decide what is shown.
*/
class PreviewTopbar : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Label::Listener,
                      public juce::TextEditor::Listener,
                      public MarkdownDatabaseHolder::DatabaseListener,
                      public juce::KeyListener
{
public:
    using SearchResults = PreviewSearchResults;

    /** The bar's icons: "back", "forward", "search", "home", "drag", "select", "sun", "night",
        "book", "rebuild", "edit" and "lock".
    */
    struct TopbarPaths : public PathFactory
    {
        juce::String getId() const override                 { return "Markdown Preview"; }
        juce::Path createPath (const juce::String& id) const override;
    };

    explicit PreviewTopbar (MarkdownPreview& owner);
    ~PreviewTopbar() override;

    void databaseWasRebuild() override;
    void labelTextChanged (juce::Label* label) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* b) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens the search popup under the search field unless one is open. */
    void showSearchResults();

    /** The text of the search field: the editor's while it is shown, else the label's. */
    juce::String getSearchText() const;

    /** The style of the light colour scheme. */
    static MarkdownLayout::StyleData createStyle (bool light);

    MarkdownDataBase* database = nullptr;
    MarkdownPreview& parent;
    TopbarPaths paths;
    KobuShapeButton tocButton { "TOC", this, paths };
    KobuShapeButton homeButton { "Home", this, paths };
    KobuShapeButton backButton { "Back", this, paths };
    KobuShapeButton forwardButton { "Forward", this, paths };
    KobuShapeButton lightSchemeButton { "Sun", this, paths, "Night" };
    KobuShapeButton selectButton { "Select", this, paths, "Drag" };
    KobuShapeButton refreshButton { "Rebuild", this, paths };
    KobuShapeButton editButton { "Edit", this, paths, "Lock" };
    juce::Label searchBar;
    juce::Path searchPath;

private:
    juce::TextEditor* listenedEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PreviewTopbar)
};

} // namespace kobu
