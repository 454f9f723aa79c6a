#pragma once

#include "model/AppState.h"
#include "model/Instant.h"
#include "model/Result.h"
#include "model/Thread.h"
#include "services/dictation/Dictating.h"
#include "services/reminders/ReminderChoice.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace pw {

class AttachmentChip;
class CreatureSprite;
class LinkSheet;
class SymbolGlyph;

struct CaptureCallbacks {
    std::function<void()> close;
};

// The content of the capture panel: a required note, an optional next action and project,
// files, links, a screenshot and a reminder, handed to the store as one new thread. One view
// serves one capture; it owns the dictation service for as long as it lives.
class CaptureView : public QWidget {
    Q_OBJECT

public:
    // The files the user picked (none when cancelled), or the picker's own failure.
    using FilePicker = std::function<Result<QStringList>(QWidget* parent)>;

    // The text fields dictation can write into.
    enum class Field { note, nextAction };

    CaptureView(AppState& appState, CapturedContext context, std::unique_ptr<Dictating> speech,
                CaptureCallbacks callbacks, QWidget* parent = nullptr);
    ~CaptureView() override;

    // Replaces the file dialog, so tests need not drive a native one.
    void setFilePicker(FilePicker picker);

    [[nodiscard]] const QList<ThreadAttachment>& attachments() const { return m_attachments; }
    [[nodiscard]] const std::optional<QByteArray>& screenshotData() const { return m_screenshotData; }
    [[nodiscard]] const std::optional<QString>& screenshotTitle() const { return m_screenshotTitle; }
    [[nodiscard]] const std::optional<QString>& localError() const { return m_localError; }
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    [[nodiscard]] ReminderChoice reminderChoice() const;
    [[nodiscard]] Instant customReminder() const;
    [[nodiscard]] LinkSheet* linkSheet() const { return m_linkSheet; }

    // The panel's actions, as its buttons and keys trigger them.
    void holdThread();
    void cancel();
    void attachFiles();
    void openLinkSheet();
    void captureActiveScreen();
    void toggleDictation();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> save();
    QCoro::Task<> takeScreenshot();
    void attachLink(const QString& text);
    void removeAttachment(const QUuid& id);
    void removeScreenshot();

    void mergeTranscript();
    void showDictationError();
    [[nodiscard]] Field focusedField() const;
    [[nodiscard]] QString fieldText(Field field) const;
    void setFieldText(Field field, const QString& text);

    void setLocalError(std::optional<QString> message);
    void setSaving(bool saving);
    void updateHoldThreadButton();
    void updateDictationState();
    void updateScreenshotButton();
    void updateCustomReminderPicker();
    void rebuildChips();
    void applyTheme();

    QWidget* buildHeader();
    QWidget* buildApplicationRow();
    QWidget* buildCaptureOptions();
    QWidget* buildReminderRow();
    QWidget* buildErrorLine();
    QWidget* buildBottomRow();

    AppState& m_appState;
    CapturedContext m_context;
    std::unique_ptr<Dictating> m_speech;
    CaptureCallbacks m_callbacks;
    FilePicker m_filePicker;

    QList<ThreadAttachment> m_attachments;
    std::optional<QByteArray> m_screenshotData;
    std::optional<QString> m_screenshotTitle;
    std::optional<QString> m_localError;
    bool m_isSaving = false;
    // The text of each field before the dictated part, for the running session. The focused
    // field's is taken when dictation starts; the other's when the focus first moves there.
    std::map<Field, QString> m_dictationBases;
    // Hidden panels must not listen: a start that was already under way is stopped as soon
    // as it comes through.
    bool m_isHidden = true;
    bool m_applyingTheme = false;

    CreatureSprite* m_sprite = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_dictationButton = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLineEdit* m_nextAction = nullptr;
    QFrame* m_applicationCapsule = nullptr;
    QLineEdit* m_project = nullptr;
    QPushButton* m_attachFileButton = nullptr;
    QPushButton* m_attachLinkButton = nullptr;
    QPushButton* m_screenshotButton = nullptr;
    QScrollArea* m_chipScroller = nullptr;
    QHBoxLayout* m_chipLayout = nullptr;
    QList<QPointer<AttachmentChip>> m_chips;
    QComboBox* m_reminderPicker = nullptr;
    QDateTimeEdit* m_customReminderPicker = nullptr;
    QWidget* m_errorLine = nullptr;
    SymbolGlyph* m_errorIcon = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_privacyBadge = nullptr;
    QLabel* m_privacyText = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_holdThreadButton = nullptr;
    LinkSheet* m_linkSheet = nullptr;
};

} // namespace pw
