// A database whose lists are long enough that no test reference is clamped, restored afterwards.
#pragma once
#include <gtest/gtest.h>

#include "records/Database.h"

// SetUp and TearDown run around each test, so elements that one test fills in are not left for the
// next.
class FlowRecordTest : public ::testing::Test {
protected:
    // Indexes 0 to 199 exist in all ten lists; a test that refers to 200 or more needs a larger
    // size.
    static constexpr size_t kListSize = 200;
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        g_Database.SetDefaults();
        cDatabase& db = g_Database;
        db.m_vAnimeSet.resize(kListSize);
        db.m_vAnime.resize(kListSize);
        db.m_vBmpCharaExc.resize(kListSize);
        db.m_vSwordType.resize(kListSize);
        db.m_vEffect.resize(kListSize);
        db.m_vCharaEffect.resize(kListSize);
        db.m_vScrEffect.resize(kListSize);
        db.m_vPicture.resize(kListSize);
        db.m_vSound.resize(kListSize);
        db.m_vBgm.resize(kListSize);
    }
    void TearDown() override { g_Database.SetDefaults(); }
};
