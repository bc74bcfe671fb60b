// A dialog test: the main window under the dummy video driver, scripted answers, a message-box
// responder that records what it was asked, and a scratch game folder as the current folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameDialogs.h"
#include "app/SceneManager.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "platform/DialogUi.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "support/ScratchFolder.h"

using testsupport::U8;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        ASSERT_TRUE(platform::CreateMainWindow(0, 0, 640, 480));
        platform::PumpWindowEvents();
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            m_boxes.push_back(platform::SjisToUtf8(text));
            return m_boxAnswer;
        });
        g_SystemIni = cSystemIni{};
        g_GameDialogHooks = GameDialogHooks{};
        g_SceneManager.m_nPlayMode = 0;
        g_bClosing = 0;
        platform::ForgetFolderListings();
    }
    void TearDown() override {
        platform::SetDialogScriptForTest("");
        platform::SetMessageBoxResponder(nullptr);
        // A close left in SDL's queue must not reach the next test's dialog.
        platform::PumpWindowEvents();
        platform::DestroyMainWindow();
        platform::ResetWindowQueueForTest();
        g_GameDialogHooks = GameDialogHooks{};
        g_bClosing = 0;
    }
    // Steps as the PLAYER_DIALOG_SCRIPT file holds them, UTF-8.
    void Script(const std::string& steps) { platform::SetDialogScriptForTest(steps); }
    // A project path (Shift-JIS) from UTF-8.
    static std::string Sjis(const std::string& utf8) {
        std::string out;
        platform::Utf8ToSjis(utf8, out);
        return out;
    }

    testsupport::ScratchFolder m_folder;
    std::vector<std::string> m_boxes;
    int m_boxAnswer = IDYES;
};
