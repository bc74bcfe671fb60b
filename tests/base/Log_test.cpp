/*
 * Checks the report log, the message boxes that go with it and the way a fatal error asks the
 * program to close. LogCapture holds the log file, while BoxRecorder answers boxes in place of a
 * user and keeps the last text and caption. The closing tests reset the window queue and
 * g_bClosing first, run the call, then look for both the flag and a queued WM_CLOSE. They clear
 * the flag again because it is global.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "LogCapture.h"
#include "platform/MessageBox.h"
#include "platform/WindowQueue.h"

namespace {

// Stands in for the user for as long as it lives: it counts the boxes and answers IDOK. The
// responder holds a pointer to this object, so the destructor has to remove it.
struct BoxRecorder {
    int shown = 0;
    std::string text, caption;
    BoxRecorder() {
        platform::SetMessageBoxResponder([this](const std::string& t, const std::string& c, unsigned) {
            ++shown;
            text = t;
            caption = c;
            return IDOK;
        });
    }
    ~BoxRecorder() { platform::SetMessageBoxResponder(nullptr); }
};

// Empties the whole queue instead of stopping at the first WM_CLOSE, so nothing is left over for a
// later test.
bool TakeClose() {
    platform::Msg msg;
    bool sawClose = false;
    while (platform::PeekWindowMessage(msg)) sawClose |= msg.message == WM_CLOSE;
    return sawClose;
}

}  // namespace

TEST(ReportLog, LinesEndInCrLfAndTextIsTakenLiterally) {
    LogCapture log;
    EXPECT_EQ(ReportLog("App : ver %s", "1010"), 1);
    EXPECT_EQ(ReportLogText("100%d sure"), 1);
    EXPECT_EQ(ReportLogText("two\nlines"), 1);
    // ReportLogText does no formatting, so %d survives, and a line feed inside the text becomes CR
    // LF just like the one at the end.
    EXPECT_EQ(log.Contents(), "App : ver 1010\r\n100%d sure\r\ntwo\r\nlines\r\n");
}

TEST(ReportLog, DeletedLogStaysGoneAndBoxIsNotShown) {
    LogCapture log;
    BoxRecorder boxes;
    std::remove(log.Path().c_str());
    EXPECT_EQ(ReportLog("lost"), 0);
    EXPECT_EQ(ReportLogBox("lost too"), 0);
    EXPECT_EQ(boxes.shown, 0);
    EXPECT_EQ(ReadFileBytes(log.Path()), "");
    // An empty read does not tell a missing file from an empty one, so opening it proves that the
    // failed writes did not create it again.
    FILE* f = std::fopen(log.Path().c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
}

TEST(ReportLog, BoxVariantWritesThenShowsWithErrorCaption) {
    LogCapture log;
    BoxRecorder boxes;
    EXPECT_EQ(ReportLogBox("%s のロードに失敗！", "data\\WorldMap.dat"), 1);
    // Only the log gets the line ending; the box shows the bare text.
    EXPECT_EQ(log.Contents(), std::string("data\\WorldMap.dat のロードに失敗！") + "\r\n");
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(boxes.caption, "エラー");
    EXPECT_EQ(boxes.text, "data\\WorldMap.dat のロードに失敗！");
}

TEST(ReportLog, FormattedBoxTextIsCutAtItsBuffer) {
    LogCapture log;
    BoxRecorder boxes;
    std::string longText(3000, 'x');
    ErrorBox("%s", longText.c_str());
    // One byte of the buffer goes to the terminating zero.
    EXPECT_EQ(boxes.text.size(), LOG_FORMAT_BUFFER - 1);
    // A cut never leaves half of a double-byte character behind.
    std::string wide;
    // These 1200 bytes overfill the buffer. The cut falls after an odd number of bytes, so the
    // lone lead byte goes as well and the text is one byte shorter than above.
    for (int i = 0; i < 600; ++i) wide += "表";
    ErrorBox("%s", wide.c_str());
    EXPECT_EQ(boxes.text.size(), LOG_FORMAT_BUFFER - 2);
}

TEST(ClosingFlag, DebugLogAndCloseClosesWithTheLogSwitchedOff) {
    platform::ResetWindowQueueForTest();
    BoxRecorder boxes;
    g_bClosing = 0;
    SetDebugLog(0, "EC_Game.txt");
    // With the log off, DebugErrorBox shows nothing and returns 0, but closing must not depend on
    // that switch.
    EXPECT_EQ(DebugErrorBox("not shown %d", 1), 0);
    EXPECT_EQ(boxes.shown, 0);
    DebugLogAndClose(g_hWnd, "caught");
    EXPECT_EQ(g_bClosing.load(), 1);
    EXPECT_TRUE(TakeClose());  // queued even though no window exists yet
    g_bClosing = 0;
}

TEST(ClosingFlag, OutOfMemoryShowsItsBoxThenCloses) {
    platform::ResetWindowQueueForTest();
    BoxRecorder boxes;
    g_bClosing = 0;
    OutOfMemory();
    EXPECT_EQ(boxes.text, "メモリが不足しています！");
    EXPECT_EQ(g_bClosing.load(), 1);
    EXPECT_TRUE(TakeClose());
    g_bClosing = 0;
}

TEST(MessageBox, TheDefaultButtonIsTheOneTheTypeNames) {
    EXPECT_EQ(platform::DefaultButtonResult(MB_OK), IDOK);
    EXPECT_EQ(platform::DefaultButtonResult(MB_YESNO), IDYES);
    EXPECT_EQ(platform::DefaultButtonResult(MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(platform::DefaultButtonResult(MB_OKCANCEL | MB_DEFBUTTON3), IDOK);  // no third button
    // Without this stop, a run with a real display could open a box and wait for someone to answer
    // it.
    ASSERT_TRUE(platform::IsHeadless());
    // A headless box changes nothing.
    EXPECT_EQ(ShowMesBox("既に起動しています。", "二重起動", MB_YESNO), IDNO);
}
