/*
 * Chooses between the table and the slider grid and converts the tile's settings to and from JSON.
 * Loading stores matrix type and target filter in members, which createMatrixComponent() reads
 * when the content is built. The slider style is not kept in the panel: it is applied to the
 * existing matrix and read back from it on saving.
 */
#include "modules/modulators/ui/mpe/ModulationMatrixPanel.h"

#include "modules/modulators/ui/mpe/MatrixContent.h"
#include "modules/modulators/ui/mpe/SliderMatrix.h"

namespace kobu
{

ModulationMatrixPanel::ModulationMatrixPanel (MainController* mc, FloatingTile* parentTile)
    : ModulationMatrixBasePanel (mc, parentTile)
{
}

ModulationMatrixPanel::~ModulationMatrixPanel() = default;

// Names are matched with their exact case, so "knob" gives -1, which fromDynamicObject() takes as
// "leave the style alone".
int ModulationMatrixPanel::getSliderStyleForName (const juce::String& name)
{
    if (name == "Knob")         return (int) juce::Slider::RotaryHorizontalVerticalDrag;
    if (name == "Horizontal")   return (int) juce::Slider::LinearBar;
    if (name == "Vertical")     return (int) juce::Slider::LinearBarVertical;
    return -1;
}

juce::String ModulationMatrixPanel::getNameForSliderStyle (int style)
{
    switch (style)
    {
        case (int) juce::Slider::RotaryHorizontalVerticalDrag:  return "Knob";
        case (int) juce::Slider::LinearBar:                     return "Horizontal";
        case (int) juce::Slider::LinearBarVertical:             return "Vertical";
        default:                                                return {};
    }
}

// Ids below SliderType belong to the base class and are passed on to it; ids past TargetFilter
// give a null identifier.
juce::Identifier ModulationMatrixPanel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case SliderType:    return "SliderType";
        case MatrixType:    return "MatrixType";
        case TargetFilter:  return "TargetFilter";
        default:            return index < SliderType ? ModulationMatrixBasePanel::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var ModulationMatrixPanel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case SliderType:    return "Knob";
        case MatrixType:    return "TableMatrix";
        case TargetFilter:  return juce::String();
        default:            return index < SliderType ? ModulationMatrixBasePanel::getDefaultProperty (index) : juce::var();
    }
}

juce::var ModulationMatrixPanel::toDynamicObject() const
{
    auto obj = ModulationMatrixBasePanel::toDynamicObject();

    if (auto* d = obj.getDynamicObject())
    {
        if (auto* matrix = dynamic_cast<MatrixBase*> (getContentComponent()))
        {
            d->setProperty ("MatrixStyle", matrix->getMatrixTypeId());

            // A style without a name here is left out of the object instead of being stored as an
            // empty string.
            if (const auto name = getNameForSliderStyle (matrix->sliderStyle); name.isNotEmpty())
                d->setProperty ("SliderStyle", name);
        }
        else
        {
            // Without a matrix there is no style to read, so the default name is written.
            d->setProperty ("SliderStyle", "Knob");
        }

        // The filter comes from the panel's member, so it is saved even when no content exists.
        d->setProperty ("TargetFilter", targetFilter);
    }

    return obj;
}

void ModulationMatrixPanel::fromDynamicObject (const juce::var& object)
{
    const auto style = object.getProperty ("MatrixStyle", juce::String()).toString();
    // Both members must be set before the base class restores the connection, since content
    // created from then on depends on them.
    matrixType = style.isNotEmpty() ? juce::Identifier (style) : juce::Identifier ("TableMatrix");
    targetFilter = object.getProperty ("TargetFilter", juce::String()).toString();

    ModulationMatrixBasePanel::fromDynamicObject (object);

    // The style has to wait until after the base call, because it is set on the matrix itself;
    // without a matrix it is dropped.
    const auto sliderStyle = getSliderStyleForName (object.getProperty ("SliderStyle", juce::String()).toString());

    if (auto* matrix = dynamic_cast<MatrixBase*> (getContentComponent()); matrix != nullptr && sliderStyle != -1)
        matrix->setSliderStyle (sliderStyle);
}

// The target id of the connected module is ignored; the tile's own filter limits the matrix
// instead.
juce::Component* ModulationMatrixPanel::createMatrixComponent (const juce::String&)
{
    auto* mc = getPanelMainController();

    if (matrixType == juce::Identifier ("SliderMatrix"))
        return new SliderMatrix (mc, targetFilter);

    // Any type other than "SliderMatrix" ends up here, including the empty one of a panel that has
    // loaded no settings.
    return new MatrixContent (mc, targetFilter);
}

} // namespace kobu
