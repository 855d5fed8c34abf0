#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kobu
{

class MainController;

/** The content of a floating tile: a component that knows the tile it sits in. */
class FloatingTileContent : public juce::Component
{
public:
    explicit FloatingTileContent (MainController* mc) : mainController (mc) {}
    ~FloatingTileContent() override = default;

    /** The name the tile's content factory makes this content for. */
    virtual juce::Identifier getContentType() const = 0;

    MainController* getMainController() const noexcept              { return mainController; }

private:
    MainController* mainController;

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
    /** Makes the content registered under a name, or null for an unknown name. */
    struct ContentFactory
    {
        static std::unique_ptr<FloatingTileContent> create (MainController* mc, const juce::Identifier& contentType)
        {
            if (contentType == InterfacePanel::getTypeId())
                return std::make_unique<InterfacePanel> (mc);

            return {};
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
        setContent (ContentFactory::create (mainController, contentType));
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
