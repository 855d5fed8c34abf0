// Scripts on several threads share the registry of DSP factories and a module handle: loading
// and listing factories at the same time, and changing a module while another thread
// processes through it, run clean under ThreadSanitizer and lose nothing.

#include "scripting/dsp/DspFactoryLibraryLoader.h"
#include "scripting/dsp/DspInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

// Four threads load the same twenty names in different orders and list the registry in between, so
// first loads, repeated loads and listings overlap. The checks run after all threads have ended.
TEST (DspFactoryRegistryStress, ThreadsLoadingAndListingFactoriesEachFindOneFactoryPerName)
{
    constexpr int numThreads = 4;
    constexpr int numNames = 20;

    // The registry lives while someone holds it.
    juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> main (new DspFactory::LibraryLoader (nullptr));

    std::vector<std::thread> threads;
    // The outer vector has its final size before a thread starts, and each thread appends only to
    // its own inner vector, so no lock is needed. Growing the outer vector inside the threads
    // would be a data race.
    std::vector<std::vector<DspFactory::Ptr>> found ((size_t) numThreads);

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([t, &found]
        {
            juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> loader (new DspFactory::LibraryLoader (nullptr));

            for (int i = 0; i < 200; ++i)
            {
                // The offset makes the threads start at names 0, 7, 14 and 1 (21 % 20). Twenty
                // steps in a row visit each name once, so the results kept from the first twenty
                // steps hold one factory per name.
                const auto index = (i + t * 7) % numNames;
                auto f = loader->load ("lib-" + juce::String (index), {});

                if (i < numNames)
                    found[(size_t) t].push_back (f);

                juce::ignoreUnused (loader->list());
            }
        });
    }

    for (auto& th : threads)
        th.join();

    const auto list = main->list();
    EXPECT_TRUE (list.startsWith ("Available static libraries: \ncore\nAvailable dynamic libraries: \n"));

    const auto lines = juce::StringArray::fromLines (list);
    // Two headings, core and twenty names make 23 lines; a name registered twice would add one.
    EXPECT_EQ (lines.size(), 3 + numNames);

    for (int n = 0; n < numNames; ++n)
    {
        const auto name = "lib-" + juce::String (n);
        EXPECT_TRUE (lines.contains (name)) << name;

        // Every thread got the same factory for the name.
        auto first = main->load (name, {});

        for (const auto& perThread : found)
        {
            for (const auto& f : perThread)
            {
                // Results are stored in loading order (thread 1 begins with lib-7), so the id
                // picks the entries to compare.
                if (f->getId() == first->getId())
                {
                    EXPECT_EQ (f.get(), first.get()) << name;
                }
            }
        }
    }
}

TEST (DspFactoryRegistryStress, ChangingAModuleWhileAnotherThreadProcessesThroughItKeepsTheAudioClean)
{
    juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> loader (new DspFactory::LibraryLoader (nullptr));
    const auto handle = loader->load ("core", {})->createModule ("biquad");
    auto* m = dynamic_cast<DspInstance*> (handle.getObject());
    ASSERT_NE (m, nullptr);
    m->prepareToPlay (44100.0, 256);

    juce::VariantBuffer::Ptr l (new juce::VariantBuffer (256)), r (new juce::VariantBuffer (256));
    const juce::var data (juce::Array<juce::var> { juce::var (l.get()), juce::var (r.get()) });

    std::atomic<bool> stop { false };
    std::atomic<int> numNonFinite { 0 };

    std::thread audio ([&]
    {
        juce::Random random (3);

        while (! stop.load())
        {
            // Processing works in place, so without fresh noise the filter would be fed its own
            // output.
            for (int i = 0; i < 256; ++i)
            {
                (*l)[i] = random.nextFloat() - 0.5f;
                (*r)[i] = random.nextFloat() - 0.5f;
            }

            m->processBlock (data);

            for (int i = 0; i < 256; ++i)
                if (! std::isfinite ((*l)[i]) || ! std::isfinite ((*r)[i]))
                    ++numNonFinite;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // Parameter 0 sweeps from 200 to 5100 in steps of 100, parameter 3 runs from 0 to 4 and
        // parameter 2 takes -1, 0 and 1, while the bypass flips every 100 steps, beginning at i =
        // 0.
        m->setParameter (0, 200.0f + (float) (i % 50) * 100.0f);
        m->setParameter (3, (float) (i % 5));
        m->setParameter (2, (float) (i % 3) - 1.0f);

        if (i % 100 == 0)
            m->setBypassed (! m->isBypassed());
    }

    stop = true;
    audio.join();

    EXPECT_EQ (numNonFinite.load(), 0);
}

} // namespace kobu::test
