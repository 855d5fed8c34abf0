#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kobu
{

class MainController;
class FloatingTile;

/** The content of a floating tile: a component that knows the tile it sits in, with the
    panel's properties.

    A panel describes itself as a list of defaultable properties: the base's seven ("Type",
    "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize", indices 0 to 6) and
    any a panel adds from index 7 on, by overriding the property operations and calling the
    base for 0 to 6. toDynamicObject() writes them into a JSON object.
*/
class FloatingTileContent : public juce::Component
{
public:
    /** The base properties by index. */
    enum PanelPropertyId
    {
        Type = 0,
        Title,
        StyleData,
        ColourData,
        LayoutData,
        Font,
        FontSize,
        numPropertyIds
    };

    /** The panel's colours, by index "bgColour", "textColour", "itemColour1", "itemColour2",
        "itemColour3", in a current and a default set.
    */
    struct ColourHolder
    {
        enum ColourId
        {
            bgColour = 0,
            textColour,
            itemColour1,
            itemColour2,
            itemColour3,
            numColours
        };

        ColourHolder()
        {
            colours[itemColour3] = defaultColours[itemColour3] = juce::Colour (0x99ffffff);
        }

        void setColour (int index, juce::Colour c)          { if (juce::isPositiveAndBelow (index, (int) numColours)) colours[index] = c; }
        void setDefaultColour (int index, juce::Colour c)   { if (juce::isPositiveAndBelow (index, (int) numColours)) defaultColours[index] = c; }

        juce::Colour getColour (int index) const            { return juce::isPositiveAndBelow (index, (int) numColours) ? colours[index] : juce::Colour(); }
        juce::Colour getDefaultColour (int index) const     { return juce::isPositiveAndBelow (index, (int) numColours) ? defaultColours[index] : juce::Colour(); }

        static juce::Identifier getColourId (int index)
        {
            static const juce::Identifier ids[] = { "bgColour", "textColour", "itemColour1", "itemColour2", "itemColour3" };
            return juce::isPositiveAndBelow (index, (int) numColours) ? ids[index] : juce::Identifier();
        }

        /** The current colours as a JSON object of colour texts. */
        juce::var toDynamicObject() const
        {
            auto* obj = new juce::DynamicObject();

            for (int i = 0; i < numColours; ++i)
                obj->setProperty (getColourId (i), colours[i].toString());

            return juce::var (obj);
        }

    private:
        juce::Colour colours[numColours], defaultColours[numColours];
    };

    explicit FloatingTileContent (MainController* mc, FloatingTile* parentTile = nullptr)
        : mainController (mc), parent (parentTile) {}

    ~FloatingTileContent() override = default;

    /** The name the tile's content factory makes this content for. */
    virtual juce::Identifier getContentType() const = 0;

    //==============================================================================
    /** The number of properties the panel describes itself with (7 in the base). */
    virtual int getDefaultablePropertyCount() const                 { return numPropertyIds; }

    /** The identifier of a property by index; the empty identifier outside the list. */
    virtual juce::Identifier getDefaultablePropertyId (int index) const
    {
        static const juce::Identifier ids[] = { "Type", "Title", "StyleData", "ColourData", "LayoutData", "Font", "FontSize" };
        return juce::isPositiveAndBelow (index, (int) numPropertyIds) ? ids[index] : juce::Identifier();
    }

    /** The default value of a property by index; void outside the list. */
    virtual juce::var getDefaultProperty (int index) const
    {
        switch (index)
        {
            case Type:          return getContentType().toString();
            case Title:         return juce::String();
            case StyleData:     return juce::var (new juce::DynamicObject());
            case ColourData:    return juce::var (new juce::DynamicObject());
            case LayoutData:    return juce::var (new juce::DynamicObject());
            case Font:          return juce::String();
            case FontSize:      return 14.0;
            default:            return {};
        }
    }

    /** The panel's properties as a new JSON object (the base writes its seven). */
    virtual juce::var toDynamicObject() const
    {
        juce::var obj (new juce::DynamicObject());

        storePropertyInObject (obj, Type, getContentType().toString());
        storePropertyInObject (obj, Title, title);
        storePropertyInObject (obj, StyleData, styleData);
        storePropertyInObject (obj, ColourData, colourHolder.toDynamicObject());
        storePropertyInObject (obj, LayoutData, layoutData);
        storePropertyInObject (obj, Font, fontName);
        storePropertyInObject (obj, FontSize, fontSize);

        return obj;
    }

    /** Reads the panel's properties from a JSON object (the base reads nothing yet). */
    virtual void fromDynamicObject (const juce::var&)               {}

    /** Writes one property by index into the object: the default when the value is void,
        else the value unless it equals the given default.
    */
    void storePropertyInObject (juce::var obj, int index, const juce::var& value, const juce::var& defaultValue = {}) const
    {
        auto* o = obj.getDynamicObject();
        const auto id = getDefaultablePropertyId (index);

        if (o == nullptr || id.isNull())
            return;

        if (value.isVoid())
            o->setProperty (id, getDefaultProperty (index));
        else if (defaultValue.isVoid() || value != defaultValue)
            o->setProperty (id, value);
    }

    ColourHolder& getColourHolder() noexcept                        { return colourHolder; }
    const ColourHolder& getColourHolder() const noexcept            { return colourHolder; }

    MainController* getMainController() const noexcept              { return mainController; }

    /** The tile the content was made for (null when made without one). */
    FloatingTile* getParentShell() const noexcept                   { return parent; }

private:
    MainController* mainController;
    FloatingTile* parent;
    ColourHolder colourHolder;
    juce::String title, fontName;
    juce::var styleData { new juce::DynamicObject() }, layoutData { new juce::DynamicObject() };
    double fontSize = 14.0;

    JUCE_DECLARE_NON_COPYABLE (FloatingTileContent)
};

//==============================================================================
/** The panel that shows the content of the product's interface script ("InterfacePanel").

    The script engine builds the interface into it. Until then it is an empty, opaque panel:
    the editor gives it the size of the interface.
*/
class InterfacePanel : public FloatingTileContent
{
public:
    explicit InterfacePanel (MainController* mc) : FloatingTileContent (mc)
    {
        setOpaque (true);
    }

    static juce::Identifier getTypeId()                              { return "InterfacePanel"; }
    juce::Identifier getContentType() const override                { return getTypeId(); }

    void paint (juce::Graphics& g) override                         { g.fillAll (juce::Colours::black); }

    JUCE_DECLARE_NON_COPYABLE (InterfacePanel)
};

//==============================================================================
/** A panel that holds one piece of content, made by name through its content factory.

    This is the part of the dockable tile that the plug-in editor needs: the root tile holds
    the interface panel and gives it the tile's whole area. Layouts, docking and the other
    content types come with the tile system.
*/
class FloatingTile : public juce::Component
{
public:
    /** Makes the content registered under a name, or null for an unknown name. The
        interface panel is built in; other panel types register their creator from the side
        that defines them (message thread).
    */
    struct ContentFactory
    {
        using CreateFunction = std::function<std::unique_ptr<FloatingTileContent> (MainController*, FloatingTile*)>;

        /** Adds a panel type; a type registered already keeps its first creator. */
        static void registerContentType (const juce::Identifier& contentType, const CreateFunction& f)
        {
            if (contentType.isNull() || f == nullptr || contentType == InterfacePanel::getTypeId())
                return;

            auto& list = getCreators();

            for (const auto& entry : list)
                if (entry.first == contentType)
                    return;

            list.push_back ({ contentType, f });
        }

        static bool isRegistered (const juce::Identifier& contentType)
        {
            if (contentType == InterfacePanel::getTypeId())
                return true;

            for (const auto& entry : getCreators())
                if (entry.first == contentType)
                    return true;

            return false;
        }

        static std::unique_ptr<FloatingTileContent> create (MainController* mc, const juce::Identifier& contentType,
                                                            FloatingTile* parentTile = nullptr)
        {
            if (contentType == InterfacePanel::getTypeId())
                return std::make_unique<InterfacePanel> (mc);

            for (const auto& entry : getCreators())
                if (entry.first == contentType)
                    return entry.second (mc, parentTile);

            return {};
        }

    private:
        static std::vector<std::pair<juce::Identifier, CreateFunction>>& getCreators()
        {
            static std::vector<std::pair<juce::Identifier, CreateFunction>> creators;
            return creators;
        }
    };

    FloatingTile (MainController* mc, FloatingTile* parentTile = nullptr, const juce::var& layoutData = {})
        : mainController (mc),
          parent (parentTile),
          layout (layoutData)
    {
        setOpaque (true);
    }

    ~FloatingTile() override = default;

    /** Replaces the content with the given one (null leaves the tile empty). */
    void setContent (std::unique_ptr<FloatingTileContent> newContent)
    {
        content = std::move (newContent);

        if (content != nullptr)
        {
            addAndMakeVisible (*content);
            content->setBounds (getLocalBounds());
        }
    }

    /** Replaces the content with a new one of the content factory's type. */
    void setContent (const juce::Identifier& contentType)
    {
        setContent (ContentFactory::create (mainController, contentType, this));
    }

    FloatingTileContent* getCurrentContent() const noexcept         { return content.get(); }
    FloatingTile* getParentTile() const noexcept                    { return parent; }
    MainController* getMainController() const noexcept              { return mainController; }
    const juce::var& getLayoutData() const noexcept                 { return layout; }

    void paint (juce::Graphics& g) override                         { g.fillAll (juce::Colours::black); }

    void resized() override
    {
        if (content != nullptr)
            content->setBounds (getLocalBounds());
    }

private:
    MainController* mainController;
    FloatingTile* parent;
    juce::var layout;
    std::unique_ptr<FloatingTileContent> content;

    JUCE_DECLARE_NON_COPYABLE (FloatingTile)
};

//==============================================================================
/** A component that can be asked for the module-tree side it shows. The front end shows no
    editor of the module tree, so both answers are none.
*/
class ComponentWithBackendConnection
{
public:
    virtual ~ComponentWithBackendConnection() = default;

    /** The root tile of the component's interface. */
    virtual FloatingTile* getInterfaceTile() = 0;

    /** The tile that shows the module tree's editor, if any. */
    virtual FloatingTile* getBackendTile()                          { return nullptr; }

    /** The root of the development layout, if any. */
    virtual juce::Component* getBackendRootWindow()                 { return nullptr; }
};

} // namespace kobu
