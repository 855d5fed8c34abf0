#include "scripting/dsp/DynamicDspLibrary.h"

namespace kobu
{

DynamicDspLibrary::DynamicDspLibrary (const juce::File& file)
{
    // An empty name would open the program itself.
    if (file.getFullPathName().isEmpty() || ! library.open (file.getFullPathName()))
        return;

    initialise = reinterpret_cast<InitialiseFunction> (library.getFunction ("initialise"));
    create = reinterpret_cast<CreateFunction> (library.getFunction ("createDspObject"));
    destroy = reinterpret_cast<DestroyFunction> (library.getFunction ("destroyDspObject"));
    moduleList = reinterpret_cast<ModuleListFunction> (library.getFunction ("getModuleList"));
}

DynamicDspLibrary::~DynamicDspLibrary()
{
    library.close();
}

DspBaseObject* DynamicDspLibrary::createDspObject (const juce::String& moduleName) const
{
    return create != nullptr ? create (moduleName.toRawUTF8()) : nullptr;
}

void DynamicDspLibrary::destroyDspObject (DspBaseObject* object) const
{
    if (destroy != nullptr && object != nullptr)
        destroy (object);
}

} // namespace kobu
