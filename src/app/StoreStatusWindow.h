#pragma once

#include <QLabel>

namespace pw {

class AppState;

// A first window that shows the encrypted store loading and what it holds; it gives way to
// the creature and its panels as they arrive.
class StoreStatusWindow : public QLabel {
    Q_OBJECT
public:
    explicit StoreStatusWindow(const AppState& state, QWidget* parent = nullptr);

    void markLoaded();

private:
    void refresh();

    const AppState& m_state;
    bool m_loaded = false;
};

} // namespace pw
