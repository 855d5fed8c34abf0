// Some plug-in wrappers create, prepare, run and destroy an instance on a thread of their own
// while they hold the message manager's lock. The lock kinds refuse such a thread, so the
// sampler defers the work that needs them to the sample-loading thread; that work must wait
// for the host call that queued it, and nothing may be thrown at the host or reported as
// failed for a refused lock. Run under ThreadSanitizer in CI.

#include "core/synth/ModulatorSynthChain.h"
#include "plugin/FrontendProcessor.h"

#include "FrontendTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (FrontendHostThreadStress, HostThreadHoldingTheMessageManagerLockCreatesPreparesRunsAndDestroysIt)
{
    const auto tree = readProductModuleTree();
    ASSERT_TRUE (tree.isValid());

    constexpr int numInstances = 4;

    for (int i = 0; i < numInstances; ++i)
    {
        SCOPED_TRACE (i);

        std::atomic<bool> done { false }, threw { false }, attached { false };
        std::atomic<int> blockSize { 0 };
        juce::StringArray errors;

        std::thread host ([&]
        {
            try
            {
                const juce::MessageManagerLock lock;
                auto fp = makeProductProcessor (tree);
                fp->prepareToPlay (44100.0, 512);
                blockSize = fp->getProcessingBlockSize();
                attached = fp->getRootChain()->isAttachedToTree();

                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;

                for (int block = 0; block < 4; ++block)
                    fp->processBlock (buffer, midi);

                fp->getConsoleHandler().takeMessages ([&errors] (const CodeHandler::ConsoleMessage& m)
                {
                    // The test instance has no embedded scripts, so its interface script
                    // fails to compile; what counts here are the refused locks.
                    if (m.level == CodeHandler::Error && m.text.contains ("Error at acquiring"))
                        errors.add (m.text);
                });
            }
            catch (...)
            {
                threw = true;
            }

            done = true;
        });

        EXPECT_TRUE (runMessageLoopUntil ("the host thread to finish", [&done] { return done.load(); }));
        host.join();

        EXPECT_FALSE (threw.load());
        EXPECT_EQ (blockSize.load(), 512);
        EXPECT_TRUE (attached.load());
        EXPECT_EQ (errors.joinIntoString ("\n"), juce::String());
    }
}

} // namespace kobu::test
