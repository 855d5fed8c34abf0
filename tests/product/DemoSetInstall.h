#pragma once

// Puts the demo sample set where an instance of the product looks for it: the product's
// embedded sample map plays from that monolith, and an instance whose samples are missing
// suspends its audio processing.

#include "DemoSet.h"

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

/** Copies the monolith the build wrote into the default sample folder below a home folder. */
inline ::testing::AssertionResult installDemoSet (const juce::File& home)
{
    const auto r = demo::DemoSet::installMonolith (juce::File (QUILLMERE_DEMOSET_MONOLITH), getSampleFolderInHome (home));

    if (r.failed())
        return ::testing::AssertionFailure() << r.getErrorMessage();

    return ::testing::AssertionSuccess();
}

} // namespace quillmere::test
