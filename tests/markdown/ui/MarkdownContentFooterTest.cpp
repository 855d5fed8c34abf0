// The footer of a documentation page: its button row, the next page, the edit address and
// the HTML form.

#include "markdown/ui/MarkdownContentFooter.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include "DocumentationFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace contentFooterTests
{
    /** A renderer that shows a page of the generated documentation with its footer. */
    struct FooterPage : public juce::Component
    {
        FooterPage (TestDocHolder& holder, const juce::String& page)
            : renderer ({})
        {
            // The footer flag, the database and the resolvers are set before gotoLink, so that
            // they are in place when the page is loaded and its elements are made.
            renderer.createFooter = true;
            renderer.databaseHolder = &holder;
            renderer.setLinkResolver (new MarkdownParser::FolderTocCreator (holder.source));
            renderer.setLinkResolver (new MarkdownParser::FileLinkResolver (holder.source));
            renderer.gotoLink (MarkdownLink (holder.source, page));
            renderer.addListener (&listener);
            // The height of 10 is provisional; layOut replaces it with the height of the content.
            setSize (600, 10);
            layOut();
        }

        void layOut()
        {
            // The content is measured at the fixed width of 600 first, so the page has its final
            // size before the child components are placed in it.
            setSize (600, (int) renderer.getHeightForWidth (600.0f, true));
            // Makes this page the parent of the components that the elements create, which the
            // first test checks on the footer's content.
            renderer.setTargetComponent (this);
            renderer.updateCreatedComponents();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (renderer.getStyleData().bgColour);
            renderer.draw (g, getLocalBounds(), getLocalBounds().toFloat());
        }

        MarkdownParser::ContentFooter* footer() const
        {
            // Gives nullptr for a page without a footer element, so the tests assert on the result
            // before they go on to its component.
            for (auto* e : renderer.getElements())
                if (auto* f = dynamic_cast<MarkdownParser::ContentFooter*> (e))
                    return f;

            return nullptr;
        }

        struct Listener : public MarkdownRenderer::Listener
        {
            void markdownParsed (const juce::Result&) override { ++numParsed; }
            int numParsed = 0;
        };

        MarkdownRenderer renderer;
        Listener listener;
    };
} // namespace contentFooterTests

using namespace contentFooterTests;

TEST (MarkdownContentFooter, NextButtonFollowsTheDatabaseOrder)
{
    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), {});
    // The footer looks up the next page in the database, so it has to be built before a page is
    // made.
    holder.rebuildDatabase();

    struct Case { const char* page; bool enabled; const char* title; };

    // Intro has index 1 and Setup index 2 in the same section, so Setup follows. The images folder
    // holds no Markdown page and has no successor, yet it still gets a footer, with the button
    // disabled and the title empty.
    for (const auto& c : { Case { "/guide/intro", true, "Setup" }, Case { "/images", false, "" } })
    {
        FooterPage page (holder, c.page);
        auto* footer = page.footer();
        ASSERT_NE (footer, nullptr) << c.page;
        ASSERT_NE (footer->contentComponent, nullptr) << c.page;

        auto& content = *footer->contentComponent;
        EXPECT_EQ (content.getParentComponent(), &page);
        EXPECT_EQ (content.getHeight(), 144);
        EXPECT_EQ (content.getWidth(), 600);
        EXPECT_EQ (content.nextButton.isEnabled(), c.enabled) << c.page;
        EXPECT_EQ (content.nextTitle, c.title) << c.page;
        // The buttons may touch but not overlap, with the edit button on the left.
        EXPECT_LE (content.editButton.getRight(), content.nextButton.getX());
    }
}

TEST (MarkdownContentFooter, NextClickGoesToTheNextPageAfterTheClick)
{
    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();

    FooterPage page (holder, "/guide/intro");
    ASSERT_NE (page.footer(), nullptr);
    // triggerClick only posts the click, so nothing has happened when it returns and the message
    // loop has to run before the link changes.
    page.footer()->contentComponent->nextButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the next page to be shown", [&]
    {
        return page.renderer.getLastLink().toString (MarkdownLink::UrlWithAnchor) == "/guide/setup";
    }));

    // A parser gone before the posted call runs is left alone.
    auto other = std::make_unique<FooterPage> (holder, "/guide/intro");
    ASSERT_NE (other->footer(), nullptr);
    other->footer()->contentComponent->nextButton.triggerClick();
    // Destroys the page while its click is still queued. No message may be dispatched between the
    // click and this line, or the case would not be tested.
    other.reset();
    dispatchPendingMessages();
    // Leaves time for calls that are posted only while the first messages are handled.
    runMessageLoopFor (50);
}

TEST (MarkdownContentFooter, EditAddressAndHtml)
{
    struct Case { const char* link; const char* ending; };

    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());

    // A folder link leads to its Readme.md. A page link gets its extension before the anchor, so
    // "/guide/intro#details" ends in "intro.md#details". Both need the files on disk but no
    // database.
    for (const auto& c : { Case { "/guide", "edit/master/guide/Readme.md" },
                           Case { "/guide/intro#details", "edit/master/guide/intro.md#details" } })
    {
        const auto url = MarkdownParser::ContentFooter::getEditUrl (MarkdownLink (docs.getFolder(), c.link));
        EXPECT_TRUE (url.startsWith (MarkdownParser::ContentFooter::editBaseUrl)) << url;
        EXPECT_TRUE (url.endsWith (c.ending)) << url;
    }

    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();
    FooterPage page (holder, "/guide/intro");
    const auto html = page.footer()->generateHtml();
    // The front matter of the intro names neither an author nor a modification date, so only the
    // two line breaks are left in the paragraph.
    EXPECT_TRUE (html.contains ("<p class=\"content-footer-metadata\"><br><br></p>")) << html;
    // The address has no leading slash and ends in ".html", unlike the "/guide/setup" used inside
    // the database.
    EXPECT_TRUE (html.contains ("Next: <a href=\"guide/setup.html\">Setup</a>")) << html;
    EXPECT_TRUE (html.startsWith ("<div class=\"content-footer\">")) << html;
}

TEST (MarkdownContentFooter, LooksAsBefore)
{
    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    // Replaces the generated page before the database is built. The author and the date fill the
    // footer lines that are empty on the other pages, and the short text without images keeps the
    // picture mostly to the footer.
    writeDocFile (docs.getFolder(), "guide/setup.md",
                  "---\nkeywords: Setup\nauthor: The team\nmodified: 2026-12-01\nindex: 2\n---\n\nShort page.\n");
    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();

    FooterPage page (holder, "/guide/setup");
    ASSERT_NE (page.footer(), nullptr);
    EXPECT_MATCHES_REFERENCE_IMAGES (page, "content-footer-setup");
}

} // namespace kobu::test
