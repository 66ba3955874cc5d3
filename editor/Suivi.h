#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace corvale::theme
{
// True when the desktop is in dark mode.
bool themeIsDark();

// Follows the desktop's light/dark setting and reports real changes only. The owner sets
// lastDark to the appearance it has applied and then registers the follower with
// juce::Desktop; the destructor unregisters it.
class Suivi : public juce::DarkModeSettingListener
{
public:
    explicit Suivi (std::function<void (bool dark)> onChangeCallback);
    ~Suivi() override;

    void darkModeSettingChanged() override;

    // Compares the desktop's setting with lastDark and reports a difference; the editor's
    // timer calls it too, for desktops that change without notifying.
    void check();

    std::function<void (bool dark)> onChange;
    bool lastDark = false;
    // The appearance query; replaceable so that tests can play the desktop.
    std::function<bool()> isDark = themeIsDark;

private:
    JUCE_DECLARE_NON_COPYABLE (Suivi)
};
} // namespace corvale::theme
