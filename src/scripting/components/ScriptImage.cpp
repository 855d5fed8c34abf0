#include "scripting/components/ScriptImage.h"

#include "resources/pools/PoolHelpers.h"
#include "scripting/graphics/ImageEffects.h"

namespace kobu::ScriptingApi
{

namespace imageLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier alpha ("alpha");
    const juce::Identifier fileName ("fileName");
    const juce::Identifier offset ("offset");
    const juce::Identifier scale ("scale");
    const juce::Identifier blendMode ("blendMode");
    const juce::Identifier allowCallbacks ("allowCallbacks");
    const juce::Identifier popupMenuItems ("popupMenuItems");
    const juce::Identifier popupOnRightClick ("popupOnRightClick");
} // namespace imageLiterals

using ScriptImage = Content::ScriptImage;

ScriptImage::ScriptImage (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    namespace L = imageLiterals;

    for (auto* id : { &L::alpha, &L::fileName, &L::offset, &L::scale, &L::blendMode, &L::allowCallbacks, &L::popupMenuItems, &L::popupOnRightClick })
        addPropertyId (*id);

    addPriorityProperty (L::fileName);

    setDefaultValue (L::x, px);
    setDefaultValue (L::y, py);
    setDefaultValue (L::width, 50);
    setDefaultValue (L::height, 50);
    setDefaultValue (L::saveInPreset, false);
    setDefaultValue (L::blendMode, "Normal");
    setDefaultValue (L::alpha, 1.0);
    setDefaultValue (L::fileName, juce::String());
    setDefaultValue (L::offset, 0);
    setDefaultValue (L::scale, 1.0);
    setDefaultValue (L::allowCallbacks, false);
    setDefaultValue (L::popupMenuItems, juce::String());
    setDefaultValue (L::popupOnRightClick, true);

    deactivateDefaultProperties();
    initPropertyFromTreeOrDefault (Properties::fileName);

    registerMethod2 ("setImageFile", [] (ApiClass* o, const juce::var& reference, const juce::var& flag)
    {
        juce::ignoreUnused ((bool) flag);

        if (auto* image = dynamic_cast<ScriptImage*> (o))
            image->setImageFile (reference.toString());

        return juce::var::undefined();
    });

    registerMethod1 ("setAlpha", [] (ApiClass* o, const juce::var& value)
    {
        if (auto* image = dynamic_cast<ScriptImage*> (o))
            image->setScriptObjectPropertyWithChangeMessage (imageLiterals::alpha, (double) (float) (double) value);

        return juce::var::undefined();
    });
}

ScriptImage::~ScriptImage()
{
    imageHandle = {};
    masterReference.clear();
}

void ScriptImage::setImageFile (const juce::String& reference)
{
    imageHandle = reference.isEmpty() ? PooledImage() : loadFilmstripImage (reference);
    rebuildBlendedImage();
    ScriptComponent::setScriptObjectPropertyWithChangeMessage (imageLiterals::fileName, reference, juce::sendNotification);
}

void ScriptImage::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue, juce::NotificationType notify)
{
    if (id == imageLiterals::fileName)
    {
        const auto reference = newValue.toString();
        imageHandle = reference.isEmpty() ? PooledImage() : loadFilmstripImage (reference);
        rebuildBlendedImage();
    }
    else if (id == imageLiterals::blendMode)
    {
        const auto name = newValue.toString();
        blendModeIndex = name.isEmpty() ? -1 : ImageEffects::getBlendModeIndex (juce::Identifier (name));
        rebuildBlendedImage();
    }

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

void ScriptImage::rebuildBlendedImage()
{
    const auto* picture = imageHandle.getData();

    if (blendModeIndex == 0 || picture == nullptr || ! picture->isValid())
        return;

    blendedImage = juce::Image (juce::Image::ARGB, picture->getWidth(), picture->getHeight(), true);

    if (juce::isPositiveAndBelow (blendModeIndex, ImageEffects::getBlendModeNames().size()))
        ImageEffects::applyBlend (blendedImage, picture->convertedToFormat (juce::Image::ARGB), blendModeIndex, 1.0f, {});
}

juce::Image ScriptImage::getCurrentImage() const
{
    const auto w = (int) getPropertyValue (imageLiterals::width);
    const auto h = (int) getPropertyValue (imageLiterals::height);

    if (blendModeIndex != 0)
        return blendedImage.isValid() ? blendedImage : PoolHelpers::createMissingImage (w, h);

    if (const auto* picture = imageHandle.getData(); picture != nullptr && picture->isValid())
        return *picture;

    return PoolHelpers::createMissingImage (w, h);
}

void ScriptImage::drawImage (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto picture = getCurrentImage();

    if (! picture.isValid() || area.isEmpty())
        return;

    const auto y = (int) getPropertyValue (imageLiterals::offset);
    const auto sourceHeight = (int) ((double) picture.getWidth() * area.getHeight() / area.getWidth());

    g.setOpacity (juce::jlimit (0.0f, 1.0f, (float) (double) getPropertyValue (imageLiterals::alpha)));
    g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, y, picture.getWidth(), sourceHeight);
}

juce::StringArray ScriptImage::getPopupMenuItemList() const
{
    auto items = juce::StringArray::fromLines (getPropertyValue (imageLiterals::popupMenuItems).toString());
    items.removeEmptyStrings (true);
    return items;
}

juce::StringArray ScriptImage::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == imageLiterals::blendMode)
    {
        juce::StringArray names;

        for (const auto& n : ImageEffects::getBlendModeNames())
            names.add (n.toString());

        return names;
    }

    if (id == imageLiterals::allowCallbacks)
        return { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover", "Clicks, Hover & Dragging", "All Callbacks" };

    if (id == imageLiterals::fileName)
    {
        // The fixed choice, then every picture of the pool.
        juce::StringArray options { "Load new File" };
        options.addArray (getImagePoolReferences());
        return options;
    }

    return ScriptComponent::getOptionsForProperty (id);
}

juce::String ScriptImage::getValueAsString() const
{
    return getPropertyValue (imageLiterals::fileName).toString();
}

void ScriptImage::deactivateDefaultProperties()
{
    ScriptComponent::deactivateDefaultProperties();

    for (auto* name : { "bgColour", "itemColour", "itemColour2", "max", "min", "defaultValue", "textColour",
                        "macroControl", "automationID", "linkedTo" })
        addDeactivatedProperty (juce::Identifier (name));
}

} // namespace kobu::ScriptingApi
