#pragma once

// Front-end processors as a host makes them: empty, or with the product's module tree read
// from its source file.

#include "frontend/FrontendProcessor.h"

#include <memory>

namespace kobu::test
{

/** A front-end processor with the module tree (the default tree when it is invalid) and no
    pools, scripts or settings of its own.
*/
inline std::unique_ptr<FrontendProcessor> makeProcessor (const juce::ValueTree& tree = {})
{
    return std::make_unique<FrontendProcessor> (tree, nullptr, nullptr, nullptr, nullptr, nullptr);
}

/** The product's module tree, from product/ModuleTree.xml in the source tree. */
inline juce::ValueTree readProductModuleTree()
{
    const auto file = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory()
                          .getChildFile ("product/ModuleTree.xml");
    auto xml = juce::XmlDocument::parse (file);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

} // namespace kobu::test
