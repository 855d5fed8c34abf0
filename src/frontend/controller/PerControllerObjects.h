#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kobu
{

class MainController;

/** One object of a kind for each main controller, for objects that a controller has no place
    for (the interface's objects of an engine controller, such as its documentation).

    The object is made on the first request for a controller and kept with a weak reference to
    that controller; the objects of controllers that are gone are dropped at the next request
    (so a new controller at a freed address never finds the old object), and all of them when
    JUCE shuts down. Message thread only.

    @code
    auto& holder = PerControllerObjects<MyHolder>::getFor (mc, [&mc] { return std::make_unique<MyHolder> (mc); });
    @endcode
*/
template <typename ObjectType>
class PerControllerObjects : public juce::DeletedAtShutdown
{
public:
    ~PerControllerObjects() override
    {
        entries.clear();
        instance = nullptr;
    }

    /** The controller's object; create() makes it (a std::unique_ptr) when there is none. */
    template <typename CreateFunction>
    static ObjectType& getFor (MainController& mc, CreateFunction&& create)
    {
        if (instance == nullptr)
            instance = new PerControllerObjects();

        auto& entries = instance->entries;
        std::erase_if (entries, [] (const Entry& e) { return e.controller.get() == nullptr; });

        for (auto& e : entries)
            if (e.controller.get() == &mc)
                return *e.object;

        Entry e;
        e.controller = &mc;
        e.object = create();
        entries.push_back (std::move (e));
        return *entries.back().object;
    }

private:
    PerControllerObjects() = default;

    struct Entry
    {
        juce::WeakReference<MainController> controller;
        std::unique_ptr<ObjectType> object;
    };

    std::vector<Entry> entries;
    static inline PerControllerObjects* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PerControllerObjects)
};

} // namespace kobu
