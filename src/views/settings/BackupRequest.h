#pragma once

#include <QString>
#include <QUuid>

namespace pw {

// One export or import the user has picked a file for; made fresh for every pick so each
// opens its own password sheet.
struct BackupRequest {
    enum class Mode { exportBackup, importBackup };

    QUuid id = QUuid::createUuid();
    Mode mode = Mode::exportBackup;
    QString path;
};

} // namespace pw
