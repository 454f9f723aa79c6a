#pragma once

#include "PrivateDesktop.h"

#include <gtest/gtest.h>

namespace pw::test {

// Tests on a display of the suite's own with openbox, so that focus changes made by tests
// running at the same time cannot interfere. While the suite runs this process's $DISPLAY
// names it, for the adapters, xdotool and the test clients alike. `applications` installs the
// suite's desktop entries; it runs before the display starts and before anything asks GIO.
template <TestApplications& (*applications)()>
class PrivateDesktopSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        applications();
        PrivateXServer::Options desktop;
        desktop.windowManager = true;
        s_server = PrivateXServer::start(desktop, &s_startError);
        if (!s_server)
            return;
        s_savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", s_server->displayName());
    }

    static void TearDownTestSuite()
    {
        if (s_server)
            qputenv("DISPLAY", s_savedDisplay);
        s_server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(applications().isValid());
        ASSERT_TRUE(s_server) << s_startError.toStdString();
    }

private:
    static inline std::unique_ptr<PrivateXServer> s_server;
    static inline QString s_startError;
    static inline QByteArray s_savedDisplay;
};

} // namespace pw::test
