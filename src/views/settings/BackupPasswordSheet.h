#pragma once

#include "BackupRequest.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pw {

// Asks for the password of one backup request. Window-modal over the settings; it holds the
// password only while it is open and hands it over once, on confirm.
class BackupPasswordSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int minimumPasswordLength = 8;

    explicit BackupPasswordSheet(BackupRequest request, QWidget* parent = nullptr);

    [[nodiscard]] const BackupRequest& request() const { return m_request; }

    // At least eight user-perceived characters, exactly as typed: "é" written as e plus a
    // combining accent is one, and spaces count.
    [[nodiscard]] static bool isAcceptable(const QString& password);
    [[nodiscard]] static qsizetype perceivedLength(const QString& text);

Q_SIGNALS:
    // Emitted after the sheet has closed.
    void submitted(QString password);

private:
    void confirm();

    BackupRequest m_request;
    QLineEdit* m_password;
    QPushButton* m_confirm;
};

} // namespace pw
