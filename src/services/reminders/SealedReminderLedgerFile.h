#pragma once

#include "ReminderLedger.h"
#include "storage/EncryptionService.h"

#include <QString>
#include <QThreadPool>

#include <memory>

namespace pw {

// The ledger as one file sealed with the device key (it carries note text), replaced
// atomically and readable by the owner only. Key-store and file work runs on a private
// one-thread pool, so saves land in the order they were asked for.
class SealedReminderLedgerFile final : public ReminderLedgerStoring {
public:
    SealedReminderLedgerFile(QString path, EncryptionService encryption);
    ~SealedReminderLedgerFile() override;

    QCoro::Task<Result<ReminderLedger>> load() override;
    QCoro::Task<VoidResult> save(ReminderLedger ledger) override;

    [[nodiscard]] const QString& path() const { return m_path; }

    // The same work done on the calling thread.
    static Result<ReminderLedger> read(const QString& path, const EncryptionService& encryption);
    static VoidResult write(const QString& path, const EncryptionService& encryption, const ReminderLedger& ledger);

private:
    QString m_path;
    EncryptionService m_encryption;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace pw
