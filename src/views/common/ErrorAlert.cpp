#include "ErrorAlert.h"

#include "model/AppState.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace pw {

ErrorAlert::ErrorAlert(AppState& appState, QWidget* host)
    : QObject(host)
    , m_appState(appState)
    , m_host(host)
{
    connect(&m_appState, &AppState::errorMessageChanged, this, &ErrorAlert::sync);
}

void ErrorAlert::sync()
{
    const std::optional<QString>& message = m_appState.errorMessage();
    if (!message) {
        // Cleared elsewhere (another window's alert): this one has nothing left to say.
        if (QMessageBox* stale = m_box.data()) {
            m_box.clear();
            stale->close();
        }
        return;
    }
    if (!m_host->isVisible())
        return;
    if (m_box) {
        m_box->setText(*message);
        return;
    }
    auto* box = new QMessageBox(m_host);
    box->setObjectName(QStringLiteral("errorAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Pocketwisp"));
    box->setText(*message);
    // The one button has the cancel role, so Escape and closing the window answer it too.
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("errorAlertOkButton"));
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    connect(box, &QDialog::finished, this, [this, box] {
        if (m_box != box)
            return;
        m_box.clear();
        m_appState.setErrorMessage(std::nullopt);
    });
    m_box = box;
    box->open();
}

} // namespace pw
