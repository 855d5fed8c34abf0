/*
 * Turns the tag cache's vocabulary into a row of buttons and routes their clicks. The handler's
 * callbacks supply the vocabulary and the loaded file, and tagClicked() then either changes the
 * filter or edits that file, depending on editMode. A button's two flags mirror the lists kept
 * here: selected follows currentFileTags and active follows clicks on the filter. The edit button
 * starts the timer that flips blinkState, which the buttons read when they paint.
 */
#include "ui/presetbrowser/TagList.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/TagCache.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/presetbrowser/DefaultPresetBrowserLookAndFeel.h"

namespace kobu
{

TagList::Tag::Tag (TagList& o, const juce::String& n)
    : owner (o), name (n)
{
    getProperties().set ("class", ".tag-button");
}

void TagList::Tag::mouseDown (const juce::MouseEvent&)
{
    owner.tagClicked (*this);
}

void TagList::Tag::paint (juce::Graphics& g)
{
    if (auto* laf = owner.getTagLookAndFeel())
        laf->drawPresetBrowserTag (g, *this, isMouseOver(), owner.blinkState, selected, active, name, getLocalBounds());
}

//==============================================================================
TagList::TagList (MainController* mc, PresetBrowser* b)
    : PresetBrowserChildComponentBase (b),
      ControlledObject (mc)
{
    addAndMakeVisible (editButton);
    editButton.addListener (this);

    if (mc != nullptr)
    {
        // The handler's present state is fetched by calling the two callbacks directly. The
        // buttons are made first, so that loading the file can mark those that match its tags.
        mc->getUserPresetHandler().addListener (this);
        userPresetListChanged();
        userPresetLoaded (mc->getUserPresetHandler().getCurrentlyLoadedFile());
    }
}

TagList::~TagList()
{
    if (auto* mc = getMainController())
        mc->getUserPresetHandler().removeListener (this);

    editButton.removeListener (this);
}

PresetBrowserLookAndFeelMethods* TagList::getTagLookAndFeel() const
{
    if (auto* laf = getPresetBrowserLookAndFeel())
        return laf;

    // Without a browser (a tag list on its own) the list draws with a default of its own.
    if (fallbackLookAndFeel == nullptr)
        fallbackLookAndFeel = std::make_unique<DefaultPresetBrowserLookAndFeel>();

    return fallbackLookAndFeel.get();
}

void TagList::addListener (Listener* l)
{
    // A second registration would make the listener hear each change twice.
    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void TagList::removeListener (Listener* l)
{
    // Backwards, because entries are removed during the loop.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners[i].get() == l || listeners[i].get() == nullptr)
            listeners.remove (i);
}

TagList::Tag* TagList::getTag (const juce::String& name) const
{
    for (const auto& t : tags)
        if (t->getName() == name)
            return t.get();

    return nullptr;
}

void TagList::buttonClicked (juce::Button* b)
{
    if (b != &editButton)
        return;

    // The new state is set by hand and without notification, so that this handler is not entered
    // again.
    const bool on = ! editButton.getToggleState();
    editButton.setToggleState (on, juce::dontSendNotification);
    editMode = on;

    if (on)
    {
        startTimer (500);
    }
    else
    {
        // Without the reset and the repaint, buttons could stay drawn in the lit phase after the
        // timer stops.
        blinkState = false;
        stopTimer();

        for (auto& t : tags)
            t->repaint();
    }
}

void TagList::timerCallback()
{
    blinkState = ! blinkState;

    for (auto& t : tags)
        t->repaint();
}

void TagList::userPresetLoaded (const juce::File& presetFile)
{
    currentFile = presetFile;
    const bool isPreset = presetFile.existsAsFile();
    editButton.setVisible (isPreset);
    // With no preset file the list becomes empty, so the loop below clears each button's mark.
    currentFileTags = isPreset ? PresetFileHelpers::readTagsFromPresetFile (presetFile) : juce::StringArray();

    for (auto& t : tags)
    {
        t->selected = currentFileTags.contains (t->getName());
        t->repaint();
    }

    // The button takes its place at the right end, or gives it back to the tags.
    resized();
}

void TagList::userPresetListChanged()
{
    // Destroys the old buttons, so a pointer obtained from getTag() is not valid after this call.
    tags.clear();

    if (auto* mc = getMainController())
    {
        for (const auto& name : mc->getUserPresetHandler().getTagCache().tagList)
        {
            auto t = std::make_unique<Tag> (*this, name);
            addAndMakeVisible (*t);
            t->selected = currentFileTags.contains (name);
            t->active = false;
            tags.push_back (std::move (t));
        }
    }

    resized();
}

void TagList::resized()
{
    int w = getWidth();
    const int h = getHeight();

    if (editButton.isVisible())
    {
        // The edit button takes up to 80 pixels at the right. With a width of 300 it sits at 223
        // and is 74 wide, leaving 220 for the tags.
        const int e = juce::jmin (w, 80);
        editButton.setBounds (w - e + 3, 3, juce::jmax (0, e - 6), juce::jmax (0, h - 6));
        w -= e;
    }

    int x = 0;
    auto* laf = getTagLookAndFeel();

    for (auto& t : tags)
    {
        // A text 40 pixels wide asks for 60 and gets a button of 50 with 5 free on either side.
        // Once the row is full, the remaining width is 0 and further tags get no visible area.
        const int wanted = (int) laf->getTagFont (*t).getStringWidthFloat (t->getName()) + 20;
        const int width = juce::jmax (0, juce::jmin (w, wanted));
        t->setBounds (x + 5, 5, juce::jmax (0, width - 10), juce::jmax (0, h - 10));
        x += width;
        w -= width;
    }
}

void TagList::tagClicked (Tag& t)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    auto& cache = mc->getUserPresetHandler().getTagCache();

    if (! editMode)
    {
        cache.rebuild (false);

        t.active = ! t.active;
        t.repaint();

        if (activeTags.contains (t.getName()))
            activeTags.removeString (t.getName());
        else
            activeTags.add (t.getName());

        sendFilterChange();
        return;
    }

    // The file may have vanished since it was loaded, so it is checked again at each click.
    if (currentFile == juce::File() || ! currentFile.existsAsFile())
        return;

    if (currentFileTags.contains (t.getName()))
    {
        currentFileTags.removeString (t.getName());
        t.selected = false;
    }
    else
    {
        currentFileTags.add (t.getName());
        t.selected = true;
    }

    t.repaint();
    // The file is written before the cache is rebuilt, and the listeners are told last, so that
    // they meet the new tags.
    PresetFileHelpers::writeTagsToPresetFile (currentFile, currentFileTags);
    cache.rebuild (true);
    sendCacheRebuilt();
}

void TagList::sendFilterChange()
{
    // Listeners get a copy, so a click handled during the loop cannot change the list they are
    // reading.
    const auto copy = activeTags;

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners[i].get())
            l->tagFilterChanged (copy);
}

void TagList::sendCacheRebuilt()
{
    // The size is read on each pass and dead references are skipped, so a listener may disappear
    // during the loop.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners[i].get())
            l->tagCacheRebuilt();
}

} // namespace kobu
