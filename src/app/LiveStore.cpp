/*
 * Builds the store the program runs on. One key provider, named by the storage identity, feeds a
 * single encryption service. Both the thread repository and the reminder service are built from
 * that service, and the repository, screenshot service, reminders and options are then handed to a
 * new AppState. The raw reminder pointer is taken before the shared pointer moves into the state,
 * so it stays valid only while that state holds the service.
 */
#include "LiveStore.h"

#include "backup/BackupService.h"
#include "platform/apps/DesktopUrlOpener.h"
#include "platform/apps/FileManagerRevealer.h"
#include "platform/notifications/DesktopReminders.h"
#include "platform/screen/LinuxScreenshotService.h"
#include "platform/secret/SecretServiceKeyProvider.h"
#include "services/bundle/AppBundleEnvironment.h"
#include "storage/AppStorageIdentity.h"
#include "storage/EncryptionService.h"
#include "storage/FileThreadRepository.h"

namespace pw {

Result<LiveStore> makeLiveStore()
{
    auto keys = std::make_shared<SecretServiceKeyProvider>(AppStorageIdentity::keychainService(),
                                                           AppStorageIdentity::keychainAccount());
    const EncryptionService encryption(keys);
    // The folder argument is left empty. A failure returns its error before any other service is
    // made.
    auto repository = FileThreadRepository::create(std::nullopt, encryption);
    if (!repository)
        return repository.error();

    std::shared_ptr<ReminderService> reminders = makeDesktopReminderService(encryption);
    AppState::Options options;
    options.isApplicationBundle = AppBundleEnvironment::isApplicationBundle();
    options.backupSealing = std::make_shared<BackupService>(BackupService::applicationIterations);
    options.folderRevealer = std::make_shared<apps::FileManagerRevealer>(std::make_shared<apps::DesktopUrlOpener>());

    LiveStore live;
    live.reminders = reminders.get();
    // The repository's result is moved out into a shared pointer, so the state becomes its only
    // holder.
    live.state = std::make_unique<AppState>(std::shared_ptr<ThreadRepository>(std::move(repository).value()),
                                            makeLinuxScreenshotService(), std::move(reminders), std::move(options));
    return live;
}

} // namespace pw
