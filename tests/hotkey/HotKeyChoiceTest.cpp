/*
 * Checks the fixed list of hotkey choices and how a choice is kept in settings. One table pins
 * each choice's position in allHotKeyChoices, its raw value, its title and the round trip from raw
 * value back to choice, and shows that parsing accepts only exact raw values. A fixture points
 * QSettings at a temporary folder, so the saved-choice tests read and write a throwaway file. They
 * check that missing or unusable stored values fall back to space, and that saving writes the raw
 * value and emits the change notice exactly once.
 */
#include "services/hotkey/HotKeyChoice.h"
#include "services/hotkey/HotKeyNotifier.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(HotKeyChoice, rawValuesAndTitlesInPickerOrder)
{
    struct Row {
        HotKeyChoice choice;
        const char* raw;
        const char* title;
    };
    const Row rows[] = {
        {HotKeyChoice::space, "space", "Super+Shift+Space"},
        {HotKeyChoice::t, "t", "Super+Shift+T"},
        {HotKeyChoice::h, "h", "Super+Shift+H"},
        {HotKeyChoice::returnKey, "returnKey", "Super+Shift+Return"},
    };
    // The size check comes first, so the at(i) calls below stay in range and a choice added
    // without a row fails here.
    ASSERT_EQ(std::size(rows), allHotKeyChoices.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allHotKeyChoices.at(i), rows[i].choice);
        EXPECT_EQ(rawValue(rows[i].choice), QLatin1String(rows[i].raw));
        EXPECT_EQ(title(rows[i].choice), QLatin1String(rows[i].title));
        EXPECT_EQ(hotKeyChoiceFromRawValue(QLatin1String(rows[i].raw)), rows[i].choice);
    }
    // Wrong case, a leading space and near names are all rejected; for example "return" is not the
    // raw value of returnKey.
    for (const char* other : {"", "Space", "return", "T", " space", "cmd"})
        EXPECT_FALSE(hotKeyChoiceFromRawValue(QLatin1String(other))) << other;
}

// Settings in a temporary folder, never the user's.
class SavedHotKeyChoice : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("PocketwispTest"));
        QCoreApplication::setApplicationName(QStringLiteral("hotkey"));
        // With these names and this path, every default-constructed QSettings in the test resolves
        // to PocketwispTest/hotkey.conf inside dir, the file the INI check below opens.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        // Clears anything left behind, so each test starts with no stored choice.
        QSettings().clear();
    }

    QTemporaryDir dir;
};

TEST_F(SavedHotKeyChoice, missingOrUnknownValuesGiveSpace)
{
    EXPECT_EQ(savedHotKeyChoice(), HotKeyChoice::space);
    // An unknown name, an empty string, a number and even a list holding the valid raw value "t"
    // all give space; only a plain matching string is accepted, as the "h" case below shows.
    for (const QVariant& stored : {QVariant(QStringLiteral("f13")), QVariant(QStringLiteral("")), QVariant(3),
                                   QVariant(QStringList{QStringLiteral("t")})}) {
        QSettings().setValue(QStringLiteral("hotKeyChoice"), stored);
        EXPECT_EQ(savedHotKeyChoice(), HotKeyChoice::space) << stored.toString().toStdString();
    }
    QSettings().setValue(QStringLiteral("hotKeyChoice"), QStringLiteral("h"));
    EXPECT_EQ(savedHotKeyChoice(), HotKeyChoice::h);
}

TEST_F(SavedHotKeyChoice, savingKeepsTheRawValueAndPostsTheNoticeOnce)
{
    int notices = 0;
    const auto connection = QObject::connect(&HotKeyNotifier::instance(), &HotKeyNotifier::pocketwispHotKeyChanged,
                                             [&] { ++notices; });
    saveHotKeyChoice(HotKeyChoice::returnKey);
    // Disconnecting before the checks keeps the lambda, which holds the local count by reference,
    // from running after this test returns.
    QObject::disconnect(connection);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("hotKeyChoice")).toString(), QStringLiteral("returnKey"));
    EXPECT_EQ(savedHotKeyChoice(), HotKeyChoice::returnKey);
    // Kept in the INI file under the settings folder.
    QSettings file(dir.filePath(QStringLiteral("PocketwispTest/hotkey.conf")), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("hotKeyChoice")).toString(), QStringLiteral("returnKey"));
}

} // namespace
} // namespace pw
