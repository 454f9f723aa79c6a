#pragma once

#include <QObject>
#include <QMessageBox>
#include <QPointer>

class QWidget;

namespace pw {

class AppState;

// The "Pocketwisp" alert that shows the store's error message on a view: opened while the
// view is visible, following the message while it changes, closed when it is cleared
// elsewhere, and clearing it when answered with "OK" (or Escape).
class ErrorAlert : public QObject {
    Q_OBJECT

public:
    // host: the view the window-modal alert sits on; it owns this helper.
    ErrorAlert(AppState& appState, QWidget* host);

    // Shows, updates or closes the alert as the message and the view now are. The view
    // calls it again once it is shown, since a hidden view leaves the message waiting.
    void sync();

    [[nodiscard]] QMessageBox* box() const { return m_box.data(); }

private:
    AppState& m_appState;
    QWidget* m_host;
    QPointer<QMessageBox> m_box;
};

} // namespace pw
