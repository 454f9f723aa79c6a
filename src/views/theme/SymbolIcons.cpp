#include "SymbolIcons.h"

#include <QFile>

namespace pw {

QIcon symbolIcon(const QString& name)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (QFile::exists(path))
        return QIcon(path);
    return {};
}

} // namespace pw
