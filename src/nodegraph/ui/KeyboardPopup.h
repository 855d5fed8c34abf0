#pragma once

#include "complexdata/ui/TextClipboard.h"
#include "nodegraph/NodeBase.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"
#include "ui/widgets/ScrollbarFader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu { class PooledUIUpdater; }

namespace vantra
{

class DspNetwork;
class NodeBase;

/** The popup through which a node is added to a container of the graph ("Create Node"): a
    search field, a row of family tags, the filtered list of what can be inserted (the node on
    the clipboard, the network's unused nodes, every factory path), a preview picture of the
    selected entry with its description, and a help button for its documentation page.

    The list filters by the search text in lower case, as a case-sensitive part of each
    entry's name (an empty text shows every entry); a row whose name is the text takes the
    selection. Return inserts the selected entry, Escape inserts nothing and is passed on (the
    component that shows the popup closes it), Up and Down move the selection and put its
    name into the search field, F1 opens the help page.

    The insertion runs after the event that chose it (NodeInsertion); a failed one shows its
    message in the description strip while the popup lives. The clipboard is read through a
    kobu::TextClipboard (the desktop's by default), so tests can give one of their own.

    Message thread only. The popup holds the container and the network weakly.
*/
class KeyboardPopup : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::KeyListener,
                      public juce::Button::Listener
{
public:
    /** The popup's one icon, "help". */
    struct Factory : public kobu::PathFactory
    {
        juce::Path createPath (const juce::String& id) const override;
    };

    /** The description of the preview node. */
    class OneLiner : public juce::Component
    {
    public:
        explicit OneLiner (const juce::String& text);
        void paint (juce::Graphics& g) override;

        const juce::String text;
    };

    /** One tag per node family. */
    class TagList : public juce::Component
    {
    public:
        class Tag : public juce::Component
        {
        public:
            Tag (TagList& parent, const juce::String& family, int index);

            void mouseDown (const juce::MouseEvent&) override;
            void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
            void mouseExit (const juce::MouseEvent&) override   { repaint(); }
            void paint (juce::Graphics& g) override;

            /** HSV (index / count x 0.6 + 0.2, 0.3, 1). */
            juce::Colour getColour() const;

            bool active = false;

        private:
            TagList& parent;
            const int index;
        };

        explicit TagList (KeyboardPopup& popup);

        /** The family whose tag is active (empty for none). */
        const juce::String& getCurrentTag() const noexcept  { return currentTag; }

        /** As a click on the tag of that family (a second click clears it). */
        void toggle (const juce::String& family);

        Tag* getTag (const juce::String& family) const;
        int getNumTags() const noexcept                     { return tags.size(); }

        void resized() override;

    private:
        KeyboardPopup& popup;
        juce::String currentTag;
        juce::OwnedArray<Tag> tags;
    };

    /** The filtered list. */
    class PopupList : public juce::Component
    {
    public:
        enum EntryType
        {
            Clipboard = 0,
            UnusedNode,
            NewNode
        };

        struct Entry
        {
            EntryType type;
            juce::String insertText, displayName;
        };

        class Item : public juce::Component,
                     public juce::Button::Listener
        {
        public:
            Item (PopupList& list, const Entry& entry, bool selected);

            void buttonClicked (juce::Button*) override;
            bool keyPressed (const juce::KeyPress& key) override;
            void mouseDown (const juce::MouseEvent& e) override;
            void mouseDoubleClick (const juce::MouseEvent& e) override;
            void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
            void mouseExit (const juce::MouseEvent&) override   { repaint(); }
            void paint (juce::Graphics& g) override;
            void resized() override;

            bool selected;
            const Entry entry;
            juce::Path icon;

            /** The "delete" button of an unused node's row (not a child of other rows). */
            kobu::KobuShapeButton deleteButton;

        private:
            PopupList& list;
        };

        PopupList (KeyboardPopup& popup, DspNetwork* network);

        void rebuildEntries();
        void rebuildItems (int minimumWidth, bool force);
        void setSelected (Item* item, bool force);

        /** Lays the rows out, one 24 pixels high below the other. */
        void resized() override;

        const juce::Array<Entry>& getEntries() const noexcept     { return entries; }
        int getNumItems() const noexcept                          { return items.size(); }
        Item* getItem (int index) const noexcept                  { return items[index]; }
        int getSelectedIndex() const noexcept                     { return selectedIndex; }
        Item* getSelectedItem() const noexcept                    { return items[selectedIndex]; }

        static constexpr int rowHeight = 24;

        juce::String searchTerm;

    private:
        friend class KeyboardPopup;

        KeyboardPopup& popup;
        juce::Array<Entry> entries;
        juce::WeakReference<DspNetwork> network;
        int selectedIndex = -1;
        int minimumWidth = 0;
        juce::OwnedArray<Item> items;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PopupList)
    };

    /** Makes the preview node of one entry and takes its picture 60 ms later (a new node in
        its family's tag colour, paler). The node is made outside the network's node list, so it never shows up as an unused node, and
        its random parameter values stay out of the network's undo history.
    */
    class ImagePreviewCreator : private juce::Timer
    {
    public:
        ImagePreviewCreator (KeyboardPopup& popup, const juce::String& displayName);
        ~ImagePreviewCreator() override;

        NodeBase* getPreviewNode() const noexcept                 { return previewNode.get(); }

        static constexpr int snapshotDelayMilliseconds = 60;

    private:
        void timerCallback() override;

        KeyboardPopup& popup;
        NodeBase::Holder holder;     // the nodes the preview made: the preview node and its inner ones
        juce::WeakReference<NodeBase> previewNode;
        std::unique_ptr<juce::Component> component;
        const juce::String displayName;
    };

    /** The popup for inserting into the container at the index. */
    KeyboardPopup (NodeBase* container, int insertionIndex, kobu::PooledUIUpdater* updater,
                   kobu::TextClipboard& clipboard = kobu::TextClipboard::getSystemClipboard());
    ~KeyboardPopup() override;

    /** Inserts the entry's text after the current event (see the class comment); an empty
        text inserts nothing.
    */
    void addNodeAndClose (const juce::String& insertText);

    /** Puts a text into the search field and filters the list by it. */
    void setSearchText (const juce::String& text);

    /** The documentation page of the selected entry: the base address, then "vantra",
        "list", the family and the node id with ".html".
    */
    juce::URL getHelpURL() const;

    /** Where the documentation lives (a setting). */
    static juce::String documentationBaseAddress;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    void buttonClicked (juce::Button* b) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The container that the chosen node goes into, and where among its children. */
    NodeBase* getContainer() const noexcept                       { return container.get(); }
    int getInsertionIndex() const noexcept                        { return insertionIndex; }

    juce::TextEditor& getSearchField() noexcept                   { return searchField; }
    PopupList& getList() noexcept                                 { return list; }
    TagList& getTagList() noexcept                                { return tagList; }
    kobu::KobuShapeButton& getHelpButton() noexcept               { return helpButton; }
    OneLiner* getDescription() const noexcept                     { return description.get(); }
    ImagePreviewCreator* getPreviewCreator() const noexcept       { return previewCreator.get(); }
    const juce::Image& getPreviewImage() const noexcept           { return previewImage; }

    /** The area the preview picture fills. */
    juce::Rectangle<float> getPreviewArea() const;

    /** Shows a text in the description strip (the message of a failed insertion). */
    void showMessage (const juce::String& text);

    DspNetwork* getNetwork() const noexcept                       { return network.get(); }

private:
    /** The family names of the network's factories that give at least one path. */
    static juce::StringArray getFamilies (DspNetwork* network);

    /** Every factory path of the network, "family.id", in factory order. */
    static juce::StringArray getPaths (DspNetwork* network);

    void moveSelection (int delta);

    Factory factory;
    int insertionIndex;
    juce::Image previewImage;
    std::unique_ptr<OneLiner> description;
    std::unique_ptr<ImagePreviewCreator> previewCreator;
    juce::WeakReference<NodeBase> container;
    juce::WeakReference<DspNetwork> network;
    kobu::PooledUIUpdater* updater;
    kobu::TextClipboard& clipboard;
    juce::TextEditor searchField;
    TagList tagList;
    PopupList list;
    juce::Viewport viewport;
    kobu::ScrollbarFader::Laf scrollbarLaf;
    kobu::KobuShapeButton helpButton;

    JUCE_DECLARE_NON_COPYABLE (KeyboardPopup)
};

} // namespace vantra
