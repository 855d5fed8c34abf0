#pragma once

#include "scripting/dsp/DspFactory.h"

#include <functional>

namespace kobu
{

/** A factory of modules compiled into the framework: a table of names and the functions that
    make their modules, filled by registerModules().
*/
class StaticDspFactory : public DspFactory
{
public:
    using Creator = std::function<DspBaseObject*()>;

    juce::var createModule (const juce::String& moduleName) override;
    DspBaseObject* createDspObject (const juce::String& moduleName) override;
    void destroyDspObject (DspBaseObject* object) override;
    juce::var getModuleList() override;

    /** Fills the table of modules; called once, by whoever makes the factory. */
    virtual void registerModules() = 0;

protected:
    /** Adds a module; its objects are deleted with `delete`. */
    void registerModule (const juce::Identifier& name, Creator creator);

    template <class ModuleType>
    void registerModule (const juce::Identifier& name)
    {
        registerModule (name, [] () -> DspBaseObject* { return new ModuleType(); });
    }

private:
    juce::Array<juce::Identifier> moduleNames;
    std::vector<Creator> creators;
};

} // namespace kobu
