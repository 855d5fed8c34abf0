// Script effects that scripts add while audio runs: the loading thread puts each into the chain
// and the script thread compiles it, while other added effects leave the chain again, some
// before their compile ran. Runs again under ThreadSanitizer.

#include "ModuleHandleTestHelpers.h"

#include "scripting/objects/ModuleHandler.h"
#include "support/RunningAudio.h"

namespace kobu::test
{

class ScriptEffectJoinStress : public ModuleHandleTest
{
};

TEST_F (ScriptEffectJoinStress, EveryKeptEffectCompilesOnceWhileOthersLeave)
{
    constexpr int numEffects = 24;
    auto* chain = root->getEffectChain();
    const auto before = chain->getHandler()->getNumProcessors();

    {
        RunningAudio audio (mc);
        ApiHelpers::ModuleHandler handler (root.get(), script);

        // Every third one goes again, while the next ones join: every sixth as soon as it has
        // compiled, the others at once, while their compile waits.
        for (int i = 0; i < numEffects; ++i)
        {
            auto* added = dynamic_cast<JavascriptProcessor*> (handler.addModule (chain, "ScriptFX", "Added " + juce::String (i), -1));
            ASSERT_NE (added, nullptr);

            if (i % 3 == 2)
            {
                if (i % 6 == 5)
                {
                    ASSERT_TRUE (runMessageLoopUntil ("the effect to compile", [added] { return added->isCompiledOK(); }));
                }

                handler.removeModule (dynamic_cast<Processor*> (added));
            }
        }

        const auto numKept = numEffects - numEffects / 3;

        // The chain is read as the loading thread changes it: under the IteratorLock.
        const auto describe = [&]
        {
            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::IteratorLock);
            juce::String text;

            for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
            {
                auto* p = chain->getHandler()->getProcessor (i);
                auto* fx = dynamic_cast<JavascriptProcessor*> (p);
                text << p->getId() << (fx != nullptr ? (fx->isCompiledOK() ? " compiled " : " not compiled ") + juce::String (fx->getNumCompilations()) : juce::String()) << "; ";
            }

            return text.toStdString();
        };

        ASSERT_TRUE (runMessageLoopUntil ("the kept effects to be in the chain and compiled", [&]
        {
            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::IteratorLock);

            if (chain->getHandler()->getNumProcessors() != before + numKept)
                return false;

            for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
                if (auto* fx = dynamic_cast<JavascriptProcessor*> (chain->getHandler()->getProcessor (i)); fx != nullptr && ! fx->isCompiledOK())
                    return false;

            return true;
        })) << describe();
    }

    EXPECT_TRUE (runMessageLoopUntil ("the audio to stop", [this] { return ! mc.getKillStateHandler().isAudioRunning(); }));
    waitForScriptThread();

    for (int i = 0; i < numEffects; ++i)
    {
        const auto id = "Added " + juce::String (i);
        auto* fx = dynamic_cast<JavascriptProcessor*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), id));

        if (i % 3 == 2)
        {
            EXPECT_EQ (fx, nullptr) << id;
            continue;
        }

        ASSERT_NE (fx, nullptr) << id;
        EXPECT_EQ (fx->getNumCompilations(), 1) << id;
    }
}

} // namespace kobu::test
