#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/ControlledObject.h"
#include "ui/presetbrowser/DefaultPresetBrowserLookAndFeel.h"
#include "ui/presetbrowser/PresetBrowserChildComponentBase.h"

#include <memory>
#include <vector>

namespace kobu
{

/** The row of tag buttons of the preset browser.

    It shows the tag vocabulary of the user preset handler's tag cache, one button per tag.
    In normal mode a click makes a tag an active filter tag or removes it again, and the
    listeners (the preset column, the browser) hear the new list of active tags. In edit mode,
    switched by "Edit Tags", the buttons blink and a click adds the tag to, or removes it
    from, the preset that is loaded: its file is rewritten and the tag cache read again.
*/
class TagList : public juce::Component,
                public PresetBrowserChildComponentBase,
                public ControlledObject,
                public MainController::UserPresetHandler::Listener,
                public juce::Button::Listener,
                public juce::Timer
{
public:
    /** Told about the filter and the cache. Held by weak reference. */
    class Listener
    {
    public:
        virtual ~Listener()                                         { masterReference.clear(); }

        virtual void tagFilterChanged (const juce::StringArray& selectedTags) = 0;
        virtual void tagCacheRebuilt() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** One tag button. */
    class Tag : public juce::Component
    {
    public:
        Tag (TagList& owner, const juce::String& name);

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        const juce::String& getName() const noexcept                { return name; }

        /** The loaded preset carries this tag. */
        bool selected = false;

        /** This tag filters the preset list. */
        bool active = false;

    private:
        TagList& owner;
        juce::String name;

        JUCE_DECLARE_NON_COPYABLE (Tag)
    };

    TagList (MainController* mc, PresetBrowser* browser);
    ~TagList() override;

    /** Appends the listener unless it is registered already. */
    void addListener (Listener* l);

    /** Removes the listener and the references to listeners that are gone. */
    void removeListener (Listener* l);

    void buttonClicked (juce::Button* b) override;
    void userPresetLoaded (const juce::File& presetFile) override;

    /** Builds the buttons again from the vocabulary; the active tags stay. */
    void userPresetListChanged() override;

    void updateLook() override                                      {}
    void timerCallback() override;
    void resized() override;

    int getNumTags() const noexcept                                 { return (int) tags.size(); }
    Tag* getTag (int index) const                                   { return juce::isPositiveAndBelow (index, getNumTags()) ? tags[(size_t) index].get() : nullptr; }
    Tag* getTag (const juce::String& name) const;

    juce::TextButton& getEditButton() noexcept                      { return editButton; }

    const juce::StringArray& getActiveTags() const noexcept         { return activeTags; }
    const juce::StringArray& getCurrentFileTags() const noexcept    { return currentFileTags; }
    bool isInEditMode() const noexcept                              { return editMode; }
    bool getBlinkState() const noexcept                             { return blinkState; }

private:
    friend class Tag;

    void tagClicked (Tag& t);
    void sendFilterChange();
    void sendCacheRebuilt();
    PresetBrowserLookAndFeelMethods* getTagLookAndFeel() const;

    juce::File currentFile;
    juce::StringArray currentFileTags;
    juce::StringArray activeTags;
    bool blinkState = false;
    bool editMode = false;

    juce::TextButton editButton { "Edit Tags" };
    std::vector<std::unique_ptr<Tag>> tags;
    juce::Array<juce::WeakReference<Listener>> listeners;
    mutable std::unique_ptr<DefaultPresetBrowserLookAndFeel> fallbackLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (TagList)
};

} // namespace kobu
