// The web view asks for pooled images on a thread of its own while the message thread uses
// the image pool: the provider must keep the pool to one thread at a time (run under
// ThreadSanitizer).

#include "WebViewRegistryTestHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

class WebViewRegistryStressTest : public WebViewRegistryFixture {};

TEST_F (WebViewRegistryStressTest, ImageRequestsOffTheMessageThreadDoNotRaceThePool)
{
    for (int i = 0; i < 4; ++i)
        writeImageFile (imageFile.getSiblingFile ("extra" + juce::String (i) + ".png"), createNoiseImage (6, 6, i + 2));

    KobuWebResourceProvider provider (mc.get());

    constexpr int numThreads = 3;
    constexpr int numRequests = 40;
    std::atomic<int> finished { 0 }, valid { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < numRequests; ++i)
            {
                const auto name = (i + t) % 5 == 0 ? juce::String ("logo.png") : "extra" + juce::String ((i + t) % 4) + ".png";

                if (provider.getImage ("{EXP::Art}" + name).isValid())
                    ++valid;
            }

            ++finished;
        });
    }

    // Meanwhile the message thread loads from and clears the same pool.
    auto* art = mc->getExpansions().getExpansion (0);
    ASSERT_NE (art, nullptr);
    auto* pools = art->getPoolCollection();
    ASSERT_NE (pools, nullptr);
    auto& pool = pools->getImagePool();
    int round = 0;

    const auto done = runMessageLoopUntil ("every request to be answered", [&]
    {
        const PoolHelpers::Reference ref (mc.get(), "{EXP::Art}extra" + juce::String (round++ % 4) + ".png",
                                          FileHandlerBase::Images);
        pool.loadFromReference (ref, CacheWeak);

        if (round % 7 == 0)
            pool.clearData();

        return finished.load() == numThreads;
    });

    for (auto& t : threads)
        t.join();

    ASSERT_TRUE (done);
    EXPECT_EQ (valid.load(), numThreads * numRequests);
}

} // namespace kobu::test
