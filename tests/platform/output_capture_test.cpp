// The standard output captured while a reader runs: printf and raw writes
// to descriptor 1 both kept, everything passed on afterwards, the reader
// lines picked out of the rest.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "process/output_capture.h"

using namespace dova::platform;

TEST(OutputCapture, KeepsPrintfAndRawWritesAndPassesThemOn) {
    testing::internal::CaptureStdout();  // stands in for a terminal
    std::printf("before\n");
    std::string said;
    {
        output_capture capture;
        std::printf("drillread: printed\n");
        std::fflush(stdout);  // printf buffers; the raw write would come first
        ASSERT_EQ(::write(STDOUT_FILENO, "written\n", 8), 8);
        std::printf("unflushed\n");  // flushed into the capture as it ends
        said = capture.finish();
        EXPECT_EQ(capture.finish(), "");  // once only
    }
    std::printf("after\n");
    const std::string passed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "drillread: printed\nwritten\nunflushed\n");
    EXPECT_EQ(passed, "before\ndrillread: printed\nwritten\nunflushed\nafter\n");
}

TEST(OutputCapture, KeepsOnlyTheTailOfALongOutput) {
    testing::internal::CaptureStdout();
    output_capture capture;
    for (int i = 0; i < 100000; ++i) std::printf("line %d\n", i);
    const std::string said = capture.finish(64);
    const std::string passed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.size(), 64u);
    EXPECT_TRUE(passed.ends_with(said));
    EXPECT_TRUE(said.ends_with("line 99999\n"));
    EXPECT_NE(passed.find("line 0\n"), std::string::npos);
}

TEST(OutputCapture, ReaderLinesArePickedOutWithoutTheirPrefix) {
    const std::string text =
        "read  ---drl\r\ndrillread: first\r\nother: no\nend\ngerberread: line 3: second\n"
        "drillread:third";
    EXPECT_EQ(lines_with_prefix(text, {"drillread:", "gerberread:"}), "first\nline 3: second\nthird");
    EXPECT_EQ(lines_with_prefix(text, {"drillread:", "gerberread:"}, 2), "line 3: second\nthird");
    EXPECT_EQ(lines_with_prefix(text, {"odbimport:"}), "");
}
