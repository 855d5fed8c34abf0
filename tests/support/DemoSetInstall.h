#pragma once

// Puts the demo sample set where an instance of the product looks for it: the product's
// sample map plays from that monolith, and an instance whose samples are missing suspends its
// audio processing. The product tests install the monolith that the build wrote; other test
// programs (which may be built without the product) install one that they synthesize, byte
// for byte the same. Test programs that include this link quillmere_demoset.

#include "DemoSet.h"
#include "support/SourceTree.h"

#include "resources/handlers/FrontendHandler.h"

#include <gtest/gtest.h>

namespace quillmere::test
{

/** The product's default sample folder as it is below another home folder. */
inline juce::File getSampleFolderInHome (const juce::File& home)
{
    const auto currentHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return home.getChildFile (kobu::FrontendHandler::getDefaultSampleFolder().getRelativePathFrom (currentHome));
}

/** The demo set's monolith file: the build's, or one written once for this test program into
    its own home folder (every test program has a fresh one).
*/
inline juce::File getDemoSetMonolith()
{
   #ifdef QUILLMERE_DEMOSET_MONOLITH
    return juce::File (QUILLMERE_DEMOSET_MONOLITH);
   #else
    static const juce::File written = []
    {
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile ("demoset-source").getChildFile (demo::DemoSet::monolithFileName);
        const auto r = file.getParentDirectory().createDirectory();
        return r.wasOk() && demo::DemoSet::writeMonolith (file).wasOk() ? file : juce::File();
    }();

    return written;
   #endif
}

/** Copies the demo set's monolith into the default sample folder below a home folder. */
inline ::testing::AssertionResult installDemoSet (const juce::File& home)
{
    const auto monolith = getDemoSetMonolith();

    if (! monolith.existsAsFile())
        return ::testing::AssertionFailure() << "the demo set's monolith could not be written";

    const auto r = demo::DemoSet::installMonolith (monolith, getSampleFolderInHome (home));

    if (r.failed())
        return ::testing::AssertionFailure() << r.getErrorMessage();

    return ::testing::AssertionSuccess();
}

} // namespace quillmere::test
