#pragma once

#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/preview/PreviewTopbar.h"

namespace kobu
{

/** The popup under a documentation preview's search field.

    200 ms after the last change of the search text it searches the page shown (the hits are
    counted, outlined and stepped through with two arrow buttons) and the documentation
    database: at most 50 matching items, heaviest first, each a row with its title and its
    description drawn as markdown. A text that starts with "/" finds exactly that page.
    Clicking a row, or Return on the keyboard selection, opens its page.
*/
class PreviewSearchResults : public juce::Component,
                             public juce::Timer,
                             public juce::Button::Listener
{
public:
    /** One result row. */
    class ItemComponent : public juce::Component
    {
    public:
        explicit ItemComponent (const MarkdownDataBase::Item& itemToShow);
        ~ItemComponent() override;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        /** Opens the row's page in the preview around it and closes the popup afterwards. */
        void gotoLink();

        /** The header text: the item's first keyword. */
        juce::String getHeaderText() const                  { return item.keywords[0]; }

        bool hover = false;
        bool down = false;
        juce::Rectangle<int> headerArea;
        MarkdownRenderer renderer;
        int cachedHeight = 0;
        MarkdownDataBase::Item item;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ItemComponent)
        JUCE_DECLARE_NON_COPYABLE (ItemComponent)
    };

    explicit PreviewSearchResults (PreviewTopbar& owner);
    ~PreviewSearchResults() override;

    void buttonClicked (juce::Button* b) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Moves the keyboard selection forward or backward through the rows. */
    void selectNextItem (bool forward);

    void updatePageHitLabel();

    /** The text a search compares: lower case, without "\\/[]()`* " and cut to 64 characters. */
    static juce::String prepareText (const juce::String& text);

    static constexpr int maxRows = 50;
    static constexpr int maxHeight = 350;
    static constexpr int hitRowHeight = 32;

    juce::String searchString;
    juce::Array<ItemComponent*> displayedItems;
    juce::OwnedArray<ItemComponent> matchedItems;
    juce::Viewport viewport;
    juce::Component content;
    juce::DropShadower shadower { juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x80), 10, {}) };
    PreviewTopbar::TopbarPaths paths;
    KobuShapeButton nextButton { "Forward", this, paths };
    KobuShapeButton prevButton { "Back", this, paths };
    juce::Label pageHitLabel;
    int pageHitIndex = -1;
    int selectedIndex = 0;
    juce::WeakReference<ItemComponent> selectedItem;
    juce::Array<juce::Rectangle<float>> pageHits;
    PreviewTopbar* parent;

private:
    void searchPage();
    void searchDatabase();
    void layoutRows();

    JUCE_DECLARE_NON_COPYABLE (PreviewSearchResults)
};

} // namespace kobu
