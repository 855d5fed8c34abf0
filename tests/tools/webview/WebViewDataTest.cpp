/*
 * Drives a WebViewData object through its public calls and compares what it serves, stores, logs
 * and asks of page hosts. Plain tests build their own data object, while the fixture writes a real
 * site folder below a temporary home folder and points the data at its index. Requests go through
 * serveResource(), whose outcome depends on the serve mode, the cache flag and the registered
 * providers set before it. Two recording doubles stand in for a live page and for an external
 * provider, so a test can tell a fresh call from a cached or dropped one.
 */
#include "tools/webview/WebViewData.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <unistd.h>

namespace
{

using kobu::WebViewData;

// Turns a missing resource into a marker text, so that a comparison can tell it from a resource
// served with no bytes.
std::string webViewDataTestText (const std::optional<WebViewData::Resource>& r)
{
    return r.has_value() ? std::string (r->data.begin(), r->data.end()) : std::string ("<none>");
}

// A page host that records what the data asks of it.
struct RecordingPageHost : public kobu::WebViewPageHost
{
    // Keeps the code in call order, because the tests compare the whole list and so notice an
    // extra, missing or swapped call.
    bool evaluateInPage (const juce::String& code) override   { evaluated.add (code); return true; }
    void closeNativeView() override                           { ++closed; }

    juce::StringArray evaluated;
    int closed = 0;
};

// Answers exactly one image path and one text path, and writes down each path it is asked for. The
// lists show in which form the data hands over a path and whether a repeated request reached the
// provider at all.
struct CountingProvider : public WebViewData::ExternalResourceProviderBase
{
    juce::Image getImage (const juce::String& path) override
    {
        imagePaths.add (path);
        // Other paths get a null image, which is the provider's way of saying that it has nothing;
        // getText() does the same with a pair of blank strings.
        return path == "{PROJECT_FOLDER}logo.png" ? juce::Image (juce::Image::ARGB, 4, 3, true) : juce::Image();
    }

    std::pair<juce::String, juce::String> getText (const juce::String& path) override
    {
        textPaths.add (path);
        // The mime type comes first in the pair and the text second; swapping them would still
        // compile, as both are strings.
        return path == "generated.txt" ? std::pair<juce::String, juce::String> { "text/plain", "made" }
                                       : std::pair<juce::String, juce::String> {};
    }

    juce::StringArray imagePaths, textPaths;
};

// A data object serving a site folder, recording its log lines.
class WebViewSiteTest : public ::testing::Test
{
protected:
    // Builds the site on disk before the data is pointed at it. A failed ASSERT in write() returns
    // from write() alone, but GoogleTest skips the test body once SetUp has recorded a fatal
    // failure.
    void SetUp() override
    {
        // The root folder is a child of home, so that secret.txt, written beside it below, is a
        // real file one level above what may be served.
        site = home.getChildFile ("site");
        ASSERT_TRUE (site.createDirectory());
        write ("index.html", "<p>home</p>");
        write ("js/app.js", "let a;");
        // The upper-case ending checks that the mime type is found without regard to case.
        write ("img/Logo.PNG", "png");
        write ("photo.jpeg", "jpeg");
        write ("font.woff2", "woff");
        write ("style.css", "p{}");
        write ("README", "read me");
        write ("data.json", "{}");
        // An empty folder inside the root, for the request that names a folder and not a file.
        ASSERT_TRUE (site.getChildFile ("sub").createDirectory());
        ASSERT_TRUE (home.getChildFile ("secret.txt").replaceWithText ("secret"));

        data->setLogFunction ([this] (const juce::String& m) { log.add (m); });
        data->setIndexFile (site.getChildFile ("index.html"));
    }

    // Creates the parent folder first, since a path such as js/app.js names one that does not
    // exist yet. Writing to an existing path replaces its text, which the cache test uses to
    // change the index between requests.
    void write (const juce::String& path, const juce::String& text)
    {
        auto f = site.getChildFile (path);
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText (text));
    }

    kobu::test::TemporaryFolder folder;
    // Needs folder to be declared above it, as members are initialised in the order of
    // declaration.
    juce::File home = folder.getFolder();
    juce::File site;
    // Declared before data, so that on destruction the fixture drops its reference to the data
    // first; the log function writes into this list through the fixture.
    juce::StringArray log;
    WebViewData::Ptr data = new WebViewData (nullptr, {});
};

//==============================================================================
TEST (WebViewDataTest, AFreshDataServesNothingAndAddedResourcesReplaceInPlace)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    juce::StringArray log;
    data->setLogFunction ([&] (const juce::String& m) { log.add (m); });

    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::None);
    // The favicon entry exists from the start, so it takes index 0 and later additions begin at
    // index 1. In mode None it is not served, and the refused request leaves no log line.
    ASSERT_EQ (data->getResources().size(), 1u);
    EXPECT_EQ (data->getResources()[0].path, "/favicon.ico");
    EXPECT_FALSE (data->serveResource ("/favicon.ico").has_value());
    EXPECT_TRUE (log.isEmpty());

    data->addResource ("/a.txt", "text/plain", "one");
    data->addResource ("/favicon.ico", "image/png", "icon");
    // Adding a path again replaces mime type and bytes at the old position. Three additions over
    // the one built-in entry therefore leave two: the favicon at 0 and a.txt at 1.
    data->addResource ("/a.txt", "text/css", "two");

    const auto items = data->getResources();
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].mimeType, "image/png");
    EXPECT_EQ (std::string (items[1].data.begin(), items[1].data.end()), "two");
    EXPECT_EQ (items[1].mimeType, "text/css; charset=utf-8");
}

TEST (WebViewDataTest, TextResourcesAreStoredAsUtf8UpToTheFirstZeroByteAndSaySo)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    const auto text = juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac").toStdString();
    data->addResource ("/t", "text/plain", text);
    // The length of 5 is given because a std::string made from the bare literal would end at the
    // zero byte and the test would prove nothing. The data itself is to cut there, keeping the two
    // bytes before it.
    data->addResource ("/z", "text/plain", std::string ("ab\0cd", 5));

    const auto items = data->getResources();
    // Indices 1 and 2, because the favicon entry holds 0.
    EXPECT_EQ (items[1].data, (std::vector<uint8_t> { 0xc3, 0xa9, 0xe2, 0x82, 0xac }));
    EXPECT_EQ (items[2].data, (std::vector<uint8_t> { 'a', 'b' }));

    // Text types name the charset of the bytes; other types, and one that names its own, stay.
    const std::pair<const char*, const char*> types[] = {
        { "text/html", "text/html; charset=utf-8" },
        { "application/json", "application/json; charset=utf-8" },
        { "image/svg+xml", "image/svg+xml; charset=utf-8" },
        { "text/html; charset=ISO-8859-1", "text/html; charset=ISO-8859-1" },
        { "image/png", "image/png" },
        { "image", "image" },
        { "", "" },
    };

    for (const auto& [given, stored] : types)
    {
        // The first round appends this path and later rounds replace it in place, so it remains
        // the last entry and back() finds it each time.
        data->addResource ("/typed", given, "x");
        EXPECT_EQ (data->getResources().back().mimeType, stored) << given;
    }
}

TEST (WebViewDataTest, EvaluateRemembersCallsIgnoringCaseAndRunsThemInLivePages)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});

    // No page is registered yet, but the call is remembered all the same.
    data->evaluate ("Scale", "A");
    EXPECT_EQ (data->getPersistentCalls().size(), 1);

    RecordingPageHost first, second;
    data->registerWrapper (&first);
    // Registering the same host twice counts once; otherwise its code would run twice for one
    // evaluate().
    data->registerWrapper (&first);
    data->registerWrapper (&second);
    EXPECT_EQ (data->getNumRegisteredWrappers(), 2);

    data->evaluate ("other", "X");
    data->evaluate ("scale", "B");

    const auto calls = data->getPersistentCalls();
    ASSERT_EQ (calls.size(), 2);
    // The second call under this name differs in case only: it replaces the code, while the key
    // keeps its first spelling. With "other" that makes two entries.
    EXPECT_EQ (calls.getAllKeys()[0], "Scale");
    EXPECT_EQ (calls.getAllValues()[0], "B");
    // The remembered "A" is missing here: registering a host does not replay earlier calls into
    // it.
    EXPECT_EQ (first.evaluated, juce::StringArray ({ "X", "B" }));
    EXPECT_EQ (second.evaluated, juce::StringArray ({ "X", "B" }));

    // With persistence off a call still runs in the live pages but is not remembered: the store
    // stays at 2 while the first host goes from two codes to three.
    data->setEnablePersistence (false);
    data->evaluate ("new", "C");
    EXPECT_EQ (data->getPersistentCalls().size(), 2);
    EXPECT_EQ (first.evaluated.size(), 3);

    {
        // This host is destroyed at the end of the block without unregistering, so the next
        // evaluate() has to pass over its entry without calling it.
        RecordingPageHost gone;
        data->registerWrapper (&gone);
    }

    data->evaluate ("after", "D");
    data->unregisterWrapper (&second);
    // The entry of the destroyed host still counts: first, second and gone make three, and taking
    // second away leaves two.
    EXPECT_EQ (data->getNumRegisteredWrappers(), 2);

    data->closeAllWrappers();
    EXPECT_EQ (first.closed, 1);
    // The second host was unregistered before the closing, so it is not told to close.
    EXPECT_EQ (second.closed, 0);
    EXPECT_EQ (data->getNumRegisteredWrappers(), 0);
}

TEST (WebViewDataTest, ResetAndTheCacheFlagClearOnlyWhileCachingIsOff)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setHtmlContent ("<p/>");
    data->addResourceProvider (std::make_unique<CountingProvider>());
    ASSERT_TRUE (data->serveResource ("/generated.txt").has_value());
    data->bindCallback ("f", [] (const juce::var&) { return juce::var (1); });
    // Binding a name again replaces the function, which is why one callback is left and it answers
    // 2.
    data->bindCallback ("f", [] (const juce::var&) { return juce::var (2); });
    data->evaluate ("id", "code");

    // While caching is on, reset() leaves the cached text, the callbacks and the remembered calls
    // alone.
    data->reset();
    EXPECT_EQ (data->getCachedResources().size(), 1u);
    ASSERT_EQ (data->getCallbacks().size(), 1u);
    EXPECT_EQ ((int) data->getCallbacks()[0].function ({}), 2);
    EXPECT_EQ (data->getPersistentCalls().size(), 1);

    // Switching the cache off drops the cached resources at once, but callbacks and remembered
    // calls stay until the next reset().
    data->setEnableCache (false);
    EXPECT_TRUE (data->getCachedResources().empty());
    EXPECT_EQ (data->getCallbacks().size(), 1u);

    data->reset();
    EXPECT_TRUE (data->getCallbacks().empty());
    EXPECT_EQ (data->getPersistentCalls().size(), 0);
}

TEST (WebViewDataTest, RestoredResourcesAreServedWithoutLookingInFolders)
{
    kobu::test::TemporaryFolder folder;
    WebViewData::Ptr data = new WebViewData (nullptr, folder.getFolder());
    juce::StringArray log;
    data->setLogFunction ([&] (const juce::String& m) { log.add (m); });

    juce::ValueTree v ("WebViewResources");
    // RelativePath is resolved against the folder given to the constructor, so the root becomes
    // its web subfolder.
    v.setProperty ("ID", "view", nullptr).setProperty ("RelativePath", "web", nullptr).setProperty ("IndexFile", "/index.html", nullptr);
    juce::ValueTree page ("Resource");
    page.setProperty ("path", "/index.html", nullptr).setProperty ("mime-type", "text/html", nullptr)
        .setProperty ("data", juce::var (juce::MemoryBlock ("<b/>", 4)), nullptr);
    v.appendChild (page, nullptr);
    juce::ValueTree broken ("Resource");
    // The data property is a string here instead of a memory block. The entry is still restored
    // and served, with no bytes.
    broken.setProperty ("path", "/broken", nullptr).setProperty ("data", "not binary", nullptr);
    v.appendChild (broken, nullptr);
    // The file really exists below the restored root, so a failure to serve it shows that the
    // folder was not searched.
    ASSERT_TRUE (folder.getChildFile ("web/elsewhere.txt").create().wasOk());

    // Switched off beforehand so that the later check can show restoreResources() turning the
    // cache on again.
    data->setEnableCache (false);
    data->restoreResources (v);

    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::StoredResources);
    EXPECT_TRUE (data->isCacheEnabled());
    EXPECT_EQ (data->getRootDirectory(), folder.getChildFile ("web"));
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/")), "<b/>");
    ASSERT_TRUE (data->serveResource ("/broken").has_value());
    EXPECT_TRUE (data->serveResource ("/broken")->data.empty());
    EXPECT_FALSE (data->serveResource ("/elsewhere.txt").has_value());
    EXPECT_EQ (log, juce::StringArray ({ "WebView Resource for /elsewhere.txt not found" }));

    // After a restore, setting an index file changes nothing but the index name: mode and root
    // stay as restored, and of the given path just /start.html is kept.
    data->setIndexFile (juce::File ("/somewhere/start.html"));
    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::StoredResources);
    EXPECT_EQ (data->getRootDirectory(), folder.getChildFile ("web"));
    EXPECT_EQ (data->getIndexFile(), "/start.html");

    WebViewData::Ptr noIndex = new WebViewData (nullptr, {});
    // The reverse order: a restored tree without an IndexFile property overwrites the index set
    // before it, leaving "/".
    noIndex->setIndexFile (juce::File ("/x/y.html"));
    noIndex->restoreResources (juce::ValueTree ("WebViewResources"));
    EXPECT_EQ (noIndex->getIndexFile(), "/");
}

//==============================================================================
TEST_F (WebViewSiteTest, FilesOfTheRootFolderGetTheirMimeTypes)
{
    struct Case { const char* path; const char* mime; const char* content; };
    // For an ending without a type of its own, the expected type is "text/" followed by that
    // ending: woff2 gives text/woff2, and README, which has none, gives the bare "text/". The
    // favicon comes from the built-in entry, as SetUp writes no such file.
    const Case cases[] = {
        { "/js/app.js",     "text/javascript", "let a;" },
        { "/img/Logo.PNG",  "image/png",       "png" },
        { "/photo.jpeg",    "image/jpeg",      "jpeg" },
        { "/font.woff2",    "text/woff2",      "woff" },
        { "/style.css",     "text/css",        "p{}" },
        { "/README",        "text/",           "read me" },
        { "/favicon.ico",   "image",           "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto r = data->serveResource (c.path);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->mimeType, c.mime);
        EXPECT_EQ (webViewDataTestText (r), c.content);
    }

    EXPECT_TRUE (log.isEmpty());
}

TEST_F (WebViewSiteTest, TheIndexIsReadOnceWhileCachingAndAgainWhenNot)
{
    auto first = data->serveResource ("/");
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->mimeType, "text/html");
    // A request for "/" is cached under the path of the index file and not under "/".
    EXPECT_EQ (data->getCachedResources().back().path, "/index.html");

    write ("index.html", "<p>changed</p>");
    // The old text proves that the file was not read again.
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/")), "<p>home</p>");

    // This also throws away the cached index, so the next request reads the changed file; with the
    // cache off, later changes show at once too.
    data->setEnableCache (false);
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/")), "<p>changed</p>");
    write ("index.html", "<p>again</p>");
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/")), "<p>again</p>");
    EXPECT_TRUE (data->getCachedResources().empty());

    data->setEnableCache (true);
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/data.json?v=3")), "{}");
    // The query is cut off before the lookup and the caching, so requests that differ only in it
    // share one entry.
    EXPECT_EQ (data->getCachedResources().back().path, "/data.json");
}

TEST_F (WebViewSiteTest, PathsOutsideTheRootFolderAreNotFound)
{
    // Both links lie inside the site but lead out of it. Their paths contain no "..", so comparing
    // the text of the path with the root would let them pass; the links have to be resolved first.
    ASSERT_EQ (::symlink (home.getChildFile ("secret.txt").getFullPathName().toRawUTF8(),
                          site.getChildFile ("link.txt").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (home.getFullPathName().toRawUTF8(),
                          site.getChildFile ("up").getFullPathName().toRawUTF8()), 0);

    // Covers plain and percent-encoded climbs, links, a folder, a missing file, a query with no
    // path, a zero byte, a malformed escape and a second leading slash that appears only after
    // decoding.
    const char* paths[] = { "/../secret.txt", "/js/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                            "/link.txt", "/up/secret.txt", "/sub", "/missing.html", "/?only=query", "/%00", "/%zz",
                            "/%2fetc/passwd" };

    for (auto* p : paths)
    {
        SCOPED_TRACE (p);
        // Cleared per path, so that the count of 1 below belongs to this request alone.
        log.clear();
        EXPECT_FALSE (data->serveResource (p).has_value());
        EXPECT_EQ (log.size(), 1);
        EXPECT_TRUE (log[0].endsWith (" not found"));
    }

    // The log still holds the line of the last path, and it quotes the request as it came, before
    // decoding.
    EXPECT_EQ (log[0], "WebView Resource for /%2fetc/passwd not found");
    // A ".." is accepted as long as the result stays inside the root, and an encoded slash works
    // as a separator.
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/js/../index.html")), "<p>home</p>");
    EXPECT_EQ (webViewDataTestText (data->serveResource ("/js%2Fapp.js")), "let a;");
}

TEST_F (WebViewSiteTest, HtmlContentForgetsTheRootFolder)
{
    data->setHtmlContent ("<h1>memory</h1>");

    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::HtmlContent);
    EXPECT_EQ (data->getRootDirectory(), juce::File());
    EXPECT_EQ (data->getIndexFile(), "");

    auto r = data->serveResource ("/");
    ASSERT_TRUE (r.has_value());
    EXPECT_EQ (r->mimeType, "text/html; charset=utf-8");
    EXPECT_EQ (webViewDataTestText (r), "<h1>memory</h1>");

    // The file exists in the folder SetUp chose, so not finding it shows that the old root is no
    // longer searched.
    EXPECT_FALSE (data->serveResource ("/js/app.js").has_value());
    EXPECT_EQ (log, juce::StringArray ({ "WebView Resource for /js/app.js not found" }));
}

TEST_F (WebViewSiteTest, ProvidersAnswerWithTheirImagesAndTextsOnce)
{
    auto provider = std::make_unique<CountingProvider>();
    // The raw pointer is taken before the move, since the unique_ptr is null afterwards; it stays
    // usable while the data keeps the provider.
    auto* p = provider.get();
    data->addResourceProvider (std::move (provider));

    auto image = data->serveResource ("/%7BPROJECT_FOLDER%7Dlogo.png");
    ASSERT_TRUE (image.has_value());
    EXPECT_EQ (image->mimeType, "");
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (image->data.data(), image->data.size()).isValid());
    // The provider sees the decoded path without its leading slash: %7B and %7D have become
    // braces.
    EXPECT_EQ (p->imagePaths, juce::StringArray ({ "{PROJECT_FOLDER}logo.png" }));
    // The image is cached under the request as written, still encoded, whereas the text below is
    // cached under the path given to the provider, without the slash.
    EXPECT_EQ (data->getCachedResources().back().path, "/%7BPROJECT_FOLDER%7Dlogo.png");

    ASSERT_TRUE (data->serveResource ("/%7BPROJECT_FOLDER%7Dlogo.png").has_value());
    // Still one path after two requests, so the second was answered from the cache.
    EXPECT_EQ (p->imagePaths.size(), 1);

    auto text = data->serveResource ("/generated.txt");
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->mimeType, "text/plain; charset=utf-8");
    EXPECT_EQ (webViewDataTestText (text), "made");
    EXPECT_EQ (data->getCachedResources().back().path, "generated.txt");
}

} // namespace
