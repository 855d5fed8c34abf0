#pragma once

namespace kobu
{

class MainController;

/** Names the main controller that was constructed last in this process. A base of the main
    controller, which names itself when it is built and names none when it goes.
*/
class CurrentControllerRegistry
{
public:
    virtual ~CurrentControllerRegistry() = default;

    /** The controller constructed last in this process (null once it is destroyed). With
        several instances it names one of them: what belongs to one instance (a dialog's or a
        menu's look) is found through that instance's own controller, not through this.
        Message thread.
    */
    static MainController* getCurrentMainController() noexcept;

protected:
    static void setCurrentMainController (MainController* mc) noexcept;
};

} // namespace kobu
