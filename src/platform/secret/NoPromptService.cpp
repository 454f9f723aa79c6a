/*
 * Provides a SecretService subclass whose prompt hooks never show anything. Each prompt is
 * dismissed over D-Bus, and the call fails with an error in the promptRefusedQuark() domain.
 * Passing noPromptServiceType() to libsecret when it opens a service makes every prompt run
 * through refusePromptSync, or through refusePromptAsync followed by refusePromptFinish.
 */
#include "NoPromptService.h"

#include "platform/glib/GLibHandles.h"

namespace {

struct PwNoPromptService {
    SecretService parent_instance;
};

struct PwNoPromptServiceClass {
    SecretServiceClass parent_class;
};

// Generates pw_no_prompt_service_get_type, which needs the _init and _class_init functions defined
// below.
G_DEFINE_TYPE(PwNoPromptService, pw_no_prompt_service, SECRET_TYPE_SERVICE)

constexpr int promptRefusedCode = 1;
const char* const promptRefusedMessage = "The Secret Service asked for user interaction, which is not allowed.";

// The service keeps a prompt object until it is shown or dismissed; dismiss it so nothing
// is left waiting. Fire and forget: the reply does not matter.
void dismiss(SecretPrompt* prompt)
{
    // Waits at most 1000 ms and never starts the service. It passes no callback, so no reply is
    // ever read.
    g_dbus_proxy_call(G_DBUS_PROXY(prompt), "Dismiss", nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000,
                      nullptr, nullptr, nullptr);
}

GVariant* refusePromptSync(SecretService*, SecretPrompt* prompt, GCancellable*, const GVariantType*, GError** error)
{
    dismiss(prompt);
    g_set_error_literal(error, pw::secret::promptRefusedQuark(), promptRefusedCode, promptRefusedMessage);
    return nullptr;
}

void refusePromptAsync(SecretService* self, SecretPrompt* prompt, const GVariantType*, GCancellable* cancellable,
                       GAsyncReadyCallback callback, gpointer userData)
{
    dismiss(prompt);
    pw::glib::ObjectPtr<GTask> task(g_task_new(self, cancellable, callback, userData));
    // The message goes through "%s" so that it is never parsed as a format string.
    g_task_return_new_error(task.get(), pw::secret::promptRefusedQuark(), promptRefusedCode, "%s",
                            promptRefusedMessage);
}

GVariant* refusePromptFinish(SecretService*, GAsyncResult* result, GError** error)
{
    // The async hook always returns an error, so this yields null with `error` set.
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void pw_no_prompt_service_init(PwNoPromptService*) {}

void pw_no_prompt_service_class_init(PwNoPromptServiceClass* klass)
{
    klass->parent_class.prompt_sync = refusePromptSync;
    klass->parent_class.prompt_async = refusePromptAsync;
    klass->parent_class.prompt_finish = refusePromptFinish;
}

} // namespace

namespace pw::secret {

GType noPromptServiceType()
{
    return pw_no_prompt_service_get_type();
}

GQuark promptRefusedQuark()
{
    return g_quark_from_static_string("pocketwisp-secret-prompt-refused");
}

} // namespace pw::secret
