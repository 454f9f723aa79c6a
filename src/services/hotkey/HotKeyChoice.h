#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pw {

// The keys the global shortcut can use with Super+Shift, in the settings picker's order.
enum class HotKeyChoice { space, t, h, returnKey };

inline constexpr std::array<HotKeyChoice, 4> allHotKeyChoices{
    HotKeyChoice::space, HotKeyChoice::t, HotKeyChoice::h, HotKeyChoice::returnKey};

inline constexpr HotKeyChoice defaultHotKeyChoice = HotKeyChoice::space;

// The text kept in the settings, e.g. "returnKey".
QString rawValue(HotKeyChoice choice);
// Exact match with a raw value; anything else is no choice.
std::optional<HotKeyChoice> hotKeyChoiceFromRawValue(const QString& raw);
// What the settings picker shows, e.g. "Super+Shift+Space".
QString title(HotKeyChoice choice);

// The settings key that holds the raw value.
inline constexpr const char* hotKeyChoiceSettingsKey = "hotKeyChoice";

// The kept choice from the program's QSettings; a missing or unknown value gives space.
HotKeyChoice savedHotKeyChoice();
// Keeps the choice and announces the change with pocketwispHotKeyChanged.
void saveHotKeyChoice(HotKeyChoice choice);

} // namespace pw
