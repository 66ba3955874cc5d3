/*
 * Follows the desktop's dark mode setting and calls back only when it differs from the last known
 * value.
 */
#include "Suivi.h"

namespace corvale::theme
{
bool themeIsDark() { return juce::Desktop::getInstance().isDarkModeActive(); }

Suivi::Suivi (std::function<void (bool)> onChangeCallback) : onChange (std::move (onChangeCallback)) {}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
    onChange = nullptr;
}

void Suivi::darkModeSettingChanged() { check(); }

void Suivi::check()
{
    const bool dark = isDark != nullptr ? isDark() : themeIsDark();
    if (dark == lastDark)
        return;
    // Stored before the callback, so a check() made from within it finds no change and returns.
    lastDark = dark;
    if (onChange != nullptr)
        onChange (dark);
}
} // namespace corvale::theme
