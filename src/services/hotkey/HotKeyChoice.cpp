/*
 * Maps each hot key choice to the text kept in the settings and to the label the picker shows,
 * reads the kept choice back, and saves a new one. Reading gives the default choice for a value
 * that is missing, is not text or matches no choice. Saving writes the value first and emits the
 * notifier's signal after it, so receivers that call savedHotKeyChoice() see the new choice.
 */
#include "HotKeyChoice.h"

#include "HotKeyNotifier.h"

#include <QSettings>

namespace pw {

QString rawValue(HotKeyChoice choice)
{
    switch (choice) {
    case HotKeyChoice::space: return QStringLiteral("space");
    case HotKeyChoice::t: return QStringLiteral("t");
    case HotKeyChoice::h: return QStringLiteral("h");
    case HotKeyChoice::returnKey: return QStringLiteral("returnKey");
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; the empty
    // QString it gives matches no choice when it is read back.
    return {};
}

std::optional<HotKeyChoice> hotKeyChoiceFromRawValue(const QString& raw)
{
    // A linear, case-sensitive search over the four choices: "Space" or " space" gives nullopt.
    for (const HotKeyChoice choice : allHotKeyChoices) {
        if (rawValue(choice) == raw)
            return choice;
    }
    return std::nullopt;
}

QString title(HotKeyChoice choice)
{
    switch (choice) {
    case HotKeyChoice::space: return QStringLiteral("Super+Shift+Space");
    case HotKeyChoice::t: return QStringLiteral("Super+Shift+T");
    case HotKeyChoice::h: return QStringLiteral("Super+Shift+H");
    case HotKeyChoice::returnKey: return QStringLiteral("Super+Shift+Return");
    }
    return {};
}

HotKeyChoice savedHotKeyChoice()
{
    const QVariant stored = QSettings().value(QLatin1String(hotKeyChoiceSettingsKey));
    // A missing key gives an invalid QVariant, which fails this test too, so only stored text is
    // ever parsed.
    if (stored.typeId() != QMetaType::QString)
        return defaultHotKeyChoice;
    return hotKeyChoiceFromRawValue(stored.toString()).value_or(defaultHotKeyChoice);
}

void saveHotKeyChoice(HotKeyChoice choice)
{
    {
        QSettings settings;
        settings.setValue(QLatin1String(hotKeyChoiceSettingsKey), rawValue(choice));
    }
    HotKeyNotifier::instance().postHotKeyChanged();
}

} // namespace pw
