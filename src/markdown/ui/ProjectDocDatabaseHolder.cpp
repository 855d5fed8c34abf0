#include "markdown/ui/ProjectDocDatabaseHolder.h"

#include "markdown/ui/DatabaseCrawler.h"
#include "markdown/ui/MarkdownContentProcessor.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FrontendHandler.h"

#include <memory>
#include <vector>

namespace kobu
{

namespace projectDocDatabaseHolderHelpers
{
    /** The documentation of each main controller. A controller has no place for it (it is an
        engine object, the documentation belongs to the interface), so the holders are kept
        here, each with a weak reference to its controller; the holders of controllers that are
        gone are dropped at the next look-up and all of them when JUCE shuts down.
    */
    class Registry : public juce::DeletedAtShutdown
    {
    public:
        ~Registry() override
        {
            entries.clear();
            instance = nullptr;
        }

        static ProjectDocDatabaseHolder& getFor (MainController& mc)
        {
            if (instance == nullptr)
                instance = new Registry();

            auto& entries = instance->entries;

            // A controller that is gone leaves an entry whose weak reference reads null; a new
            // controller at the same address must not find the old holder.
            std::erase_if (entries, [] (const Entry& e) { return e.controller.get() == nullptr; });

            for (auto& e : entries)
                if (e.controller.get() == &mc)
                    return *e.holder;

            auto holder = std::make_unique<ProjectDocDatabaseHolder> (&mc);
            holder->rebuildDatabase();
            entries.push_back ({ &mc, std::move (holder) });
            return *entries.back().holder;
        }

    private:
        struct Entry
        {
            juce::WeakReference<MainController> controller;
            std::unique_ptr<ProjectDocDatabaseHolder> holder;
        };

        std::vector<Entry> entries;
        static inline Registry* instance = nullptr;
    };
} // namespace projectDocDatabaseHolderHelpers

ProjectDocDatabaseHolder::ProjectDocDatabaseHolder (MainController* controller)
    : ControlledObject (controller)
{
}

ProjectDocDatabaseHolder::~ProjectDocDatabaseHolder() = default;

ProjectDocDatabaseHolder& ProjectDocDatabaseHolder::getFor (MainController& mc)
{
    return projectDocDatabaseHolderHelpers::Registry::getFor (mc);
}

juce::File ProjectDocDatabaseHolder::getCacheFolder() const
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
}

void ProjectDocDatabaseHolder::setupContentProcessor (MarkdownContentProcessor& processor)
{
    const auto folder = processor.getHolder().getCacheFolder();

    processor.addLinkResolver (new MarkdownParser::DefaultLinkResolver (nullptr));
    processor.addLinkResolver (new DatabaseCrawler::Resolver (folder));
    processor.addImageProvider (new DatabaseCrawler::Provider (folder, nullptr));
}

} // namespace kobu
