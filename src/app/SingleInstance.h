#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace pw {

// One running program per user session: the first start owns the application ID as a name
// on the session bus and answers org.freedesktop.Application.Activate there; a later start
// asks the owner to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    enum class Claim {
        owner,       // this process holds the name now
        forwarded,   // another process holds it and was asked to come forward
        unanswered,  // another process holds it but did not answer
        alone,       // no session bus, or the bus refused: run without the guarantee
    };

    explicit SingleInstance(QString applicationId, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or asks its owner to come forward. errorText tells why a claim ended
    // up alone or unanswered.
    Claim claim(QString* errorText = nullptr);

    // What a request to come forward does; a request that came before this was set runs now.
    void setActivationHandler(std::function<void()> handler);

    // The object path org.freedesktop.Application uses for an application ID.
    [[nodiscard]] static QString objectPathFor(const QString& applicationId);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& actionName, const QVariantList& parameter,
                                     const QVariantMap& platformData);

private:
    void requested();

    QString m_applicationId;
    std::function<void()> m_handler;
    bool m_pending = false;
    bool m_registered = false;
};

} // namespace pw
