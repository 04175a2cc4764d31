// No application object here: the strip's functions must do nothing rather
// than make a window, as happens when a library reports progress before the
// program's window exists.
#include <gtest/gtest.h>

#include "services/progress_window.h"

TEST(ProgressWithoutApplication, CallsDoNothing) {
    EXPECT_EQ(ShowProgressWindow(), 1);
    EXPECT_EQ(SetProgressTitle(u"Load ..."), 1);
    EXPECT_EQ(SetProgressItemText("a.gbr"), 1);
    EXPECT_EQ(SetProgressPos(50), 1);
    EXPECT_EQ(ProgressCallback(60), 1);
    EXPECT_EQ(ResetProgress(), 1);
    EXPECT_EQ(process_progress().window(), nullptr);
    EXPECT_EQ(process_progress().position(), 0);
}
