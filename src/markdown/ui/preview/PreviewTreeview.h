#pragma once

#include "markdown/ui/MarkdownDatabaseHolder.h"
#include "ui/widgets/ScrollbarFader.h"

namespace kobu
{

class MarkdownPreview;

/** The table of contents on the left of a documentation preview.

    It shows the documentation database as a tree whose items are made when their branch
    opens, follows the page shown (opening the branches down to it and selecting it) and the
    section being read, and opens a page when an item is clicked or Return is pressed on it.
    It is rebuilt after the current message whenever the database was rebuilt; a link given
    before the tree exists is applied once it does.
*/
class PreviewTreeview : public juce::Component,
                        public MarkdownDatabaseHolder::DatabaseListener
{
public:
    /** One item of the tree: a database item with its children made on opening. */
    class Item : public juce::TreeViewItem,
                 public juce::KeyListener
    {
    public:
        Item (const MarkdownDataBase::Item& itemToShow, MarkdownPreview& owner);
        ~Item() override;

        bool mightContainSubItems() override                { return ! item.children.empty(); }
        juce::String getUniqueName() const override;
        void itemOpennessChanged (bool isNowOpen) override;
        int getItemWidth() const override;
        int getItemHeight() const override                  { return 26; }
        bool canBeSelected() const override                 { return true; }
        void paintItem (juce::Graphics& g, int width, int height) override;
        void itemClicked (const juce::MouseEvent& e) override;
        bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

        /** Opens the item's page in the preview. */
        void gotoLink();

        /** The font of the items: the preview style's bold font at height 16. */
        juce::Font getFont() const;

        MarkdownDataBase::Item item;
        MarkdownPreview& parent;

        JUCE_DECLARE_NON_COPYABLE (Item)
    };

    explicit PreviewTreeview (MarkdownPreview& owner);
    ~PreviewTreeview() override;

    void databaseWasRebuild() override;

    void paint (juce::Graphics& g) override                 { g.fillAll (backgroundColour); }
    void resized() override                                 { tree.setBounds (getLocalBounds()); }

    /** Opens the branches down to the page and selects it (kept for later without a tree). */
    void setCurrentLink (const MarkdownLink& link);

    /** Selects the item of that anchor of the page shown, when there is one. */
    void scrollToAnchor (const juce::String& anchor);

    static Item* findItemForLink (juce::TreeViewItem* item, const MarkdownLink& link);
    static bool openPathToLink (juce::TreeViewItem* item, const MarkdownLink& link);

    juce::Colour backgroundColour { 0xFF222222 };
    int fixedWidth = -1;
    juce::TreeView tree;
    std::unique_ptr<Item> rootItem;
    MarkdownPreview& parent;
    MarkdownLink pendingLink;
    ScrollbarFader fader;

private:
    void rebuild();

    JUCE_DECLARE_NON_COPYABLE (PreviewTreeview)
};

} // namespace kobu
