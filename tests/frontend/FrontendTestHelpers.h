#pragma once

// Front-end processors as a host makes them: empty, or with the product's module tree read
// from its source file and the product's demo sample set.

#include "plugin/FrontendProcessor.h"
#include "support/DemoSetInstall.h"
#include "support/SourceTree.h"

#include <memory>

namespace kobu::test
{

/** An empty embedded pool. A processor given no stream for a pool looks for the pool's file
    in the application folder, and a missing one is a critical error that the editor's overlay
    shows over everything (and that keeps every later overlay message away).
*/
inline juce::InputStream* makeEmptyPoolStream()
{
    return new juce::MemoryInputStream (nullptr, 0, false);
}

/** A front-end processor with the module tree (the default tree when it is invalid), empty
    pools and no scripts or settings of its own.
*/
inline std::unique_ptr<FrontendProcessor> makeProcessor (const juce::ValueTree& tree = {})
{
    return std::make_unique<FrontendProcessor> (tree, makeEmptyPoolStream(), makeEmptyPoolStream(),
                                                makeEmptyPoolStream(), makeEmptyPoolStream(), nullptr);
}

/** The product's module tree, from product/ModuleTree.xml in the source tree. */
inline juce::ValueTree readProductModuleTree()
{
    const auto file = test::getSourceTree().getChildFile ("product/ModuleTree.xml");
    auto xml = juce::XmlDocument::parse (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

/** A front-end processor of the product's module tree that plays the demo sample set, as the
    product does for a user: the set is installed in the test program's home, and its sample
    map is given as the embedded sample-map pool.
*/
inline std::unique_ptr<FrontendProcessor> makeProductProcessor (const juce::ValueTree& tree = readProductModuleTree())
{
    EXPECT_TRUE (quillmere::test::installDemoSet (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    juce::MemoryBlock pool;
    EXPECT_TRUE (quillmere::demo::DemoSet::createSampleMapPool (pool).wasOk());

    return std::make_unique<FrontendProcessor> (tree, makeEmptyPoolStream(), makeEmptyPoolStream(),
                                                new juce::MemoryInputStream (pool, true), makeEmptyPoolStream(), nullptr);
}

} // namespace kobu::test
