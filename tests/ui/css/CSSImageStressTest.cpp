// The CSS image component's loads and their threads: components deleted or given new URLs
// while their loads run, against a loopback server that answers late or not at all, and the
// end of the loads when JUCE shuts down (a thread that outlived it ran into the libcurl that
// JUCE had closed at the process's end, and would run the unloaded library in a host).

#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "ui/css/CSSImage.h"

#include <vector>

namespace kobu::simple_css::test
{

namespace
{
    juce::MemoryBlock stressPngOf (juce::Colour c)
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        image.clear (image.getBounds(), c);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    int numThreadsOfProcess()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }
} // namespace

TEST (CssImageStress, ShutdownEndsTheLoadsThatDeletedComponentsLeftRunning)
{
    kobu::test::LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.serveEverywhere (stressPngOf (juce::Colours::blue));
    server.holdAnswers();

    const auto threadsBefore = numThreadsOfProcess();
    constexpr int numLoads = 6;

    {
        std::vector<std::unique_ptr<CSSImage>> images;

        for (int i = 0; i < numLoads; ++i)
        {
            images.push_back (std::make_unique<CSSImage>());
            images.back()->setImage (server.getURL ("/held-" + juce::String (i) + ".png"));
        }

        // The server holds the first request and leaves the others waiting for it: every load
        // is inside the HTTP client when the components go.
        ASSERT_TRUE (kobu::test::waitUntil ("the first request", [&] { return server.getRequestCount() >= 1; }));
    }

    // What JUCE's shutdown does with the loader (before the message manager goes): once it
    // returns, no thread of a load runs any more, although the server never answered.
    // (At most as many as before: a thread that an earlier test of the process left may end
    // meanwhile.)
    CSSImageLoader::deleteInstance();
    EXPECT_LE (numThreadsOfProcess(), threadsBefore);

    // A load after the shutdown has a loader again.
    server.releaseAnswers();
    CSSImage later;
    later.setImage (server.getURL ("/after.png"));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the later picture", [&] { return ! later.isLoading(); }));
    EXPECT_TRUE (later.getImage().isValid());
}

TEST (CssImageStress, ComponentsDeletedOrRedirectedWhileLoadingShowOnlyTheirLastPicture)
{
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::white };

    kobu::test::LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());

    const auto seed = juce::Random::getSystemRandom().nextInt64();
    SCOPED_TRACE ("seed " + std::to_string (seed));
    juce::Random random (seed);

    for (int round = 0; round < 12; ++round)
    {
        struct Slot
        {
            std::unique_ptr<CSSImage> image;
            juce::Colour expected;
        };

        std::vector<Slot> slots;
        const auto urlOf = [&] (int i, int colour)
        {
            const auto path = "/r" + juce::String (round) + "/" + juce::String (i) + "-" + juce::String (colour) + ".png";
            server.serve (path, stressPngOf (colours[colour]));
            return server.getURL (path);
        };

        for (int i = 0; i < 8; ++i)
        {
            auto colour = random.nextInt (4);
            slots.push_back ({ std::make_unique<CSSImage>(), colours[colour] });
            slots.back().image->setImage (urlOf (i, colour));

            // A new URL abandons the first load.
            if (random.nextBool())
            {
                colour = random.nextInt (4);
                slots.back().expected = colours[colour];
                slots.back().image->setImage (urlOf (i + 100, colour));
            }
        }

        // Some pictures have arrived, most are being read: a third of the components go.
        kobu::test::dispatchPendingMessages();

        for (auto& slot : slots)
            if (random.nextInt (3) == 0)
                slot.image.reset();

        for (auto& slot : slots)
        {
            if (slot.image == nullptr)
                continue;

            ASSERT_TRUE (kobu::test::runMessageLoopUntil ("a picture", [&] { return ! slot.image->isLoading(); }));
            ASSERT_TRUE (slot.image->getImage().isValid());
            EXPECT_EQ (slot.image->getImage().getPixelAt (1, 1), slot.expected) << "round " << round;
        }
    }

    // The abandoned loads end on their own.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the abandoned loads to end",
                                                  [] { return CSSImageLoader::getInstance()->getNumRunningLoads() == 0; }));
}

} // namespace kobu::simple_css::test
