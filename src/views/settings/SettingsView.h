#pragma once

#include "BackupRequest.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QMessageBox;
class QPushButton;
class QTabWidget;

namespace pw {

class AppState;
class BackupPasswordSheet;

// The settings window's content: the shortcut choice on "General"; the privacy statement,
// backup export and import, the data folder and erasing everything on "Privacy".
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // Where the save panel starts; returns the chosen file, or nothing when cancelled.
    using SavePanel = std::function<std::optional<QString>(QWidget* parent, QString suggestedName)>;
    // Returns the one chosen backup file, or nothing when cancelled.
    using OpenPanel = std::function<std::optional<QString>(QWidget* parent)>;

    static constexpr const char* backupExtension = "pocketwispbackup";

    explicit SettingsView(AppState& appState, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The file panels, replaceable so tests need not drive the desktop's own dialogs.
    void setSavePanel(SavePanel panel) { m_savePanel = std::move(panel); }
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }

    void chooseBackupExport();
    void chooseBackupImport();

    [[nodiscard]] const std::optional<QString>& backupMessage() const { return m_backupMessage; }
    [[nodiscard]] const std::optional<BackupRequest>& backupRequest() const { return m_backupRequest; }

    [[nodiscard]] static std::optional<QString> runSavePanel(QWidget* parent, QString suggestedName);
    [[nodiscard]] static std::optional<QString> runOpenPanel(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildPrivacyTab();

    void shortcutPicked(int index);
    void showSavedShortcut();

    void openPasswordSheet(BackupRequest request);
    QCoro::Task<> performBackup(BackupRequest request, QString password);
    void setBackupMessage(std::optional<QString> message);
    void presentBackupMessage();

    void confirmErase();
    QCoro::Task<> eraseEverything();
    QCoro::Task<> revealData();

    AppState& m_appState;
    SavePanel m_savePanel;
    OpenPanel m_openPanel;

    std::optional<QString> m_backupMessage;
    std::optional<BackupRequest> m_backupRequest;

    QTabWidget* m_tabs = nullptr;
    QComboBox* m_hotKeyPicker = nullptr;
    QPointer<BackupPasswordSheet> m_passwordSheet;
    QPointer<QMessageBox> m_backupAlert;
    QPointer<QMessageBox> m_eraseConfirmation;
};

} // namespace pw
