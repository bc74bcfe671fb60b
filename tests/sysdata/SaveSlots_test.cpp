/*
 * Saves and loads story slots and the challenge file through the global progress g_SaveData,
 * together with the slot headers in g_vSlotHeaders. The fixture gives each test a reset progress,
 * unused headers, a fixed clock and its own folders, and puts the globals back afterwards. The
 * last tests pass shortened or altered files to ExpectRefused, which checks that the progress is
 * unchanged and that the slot is listed as damaged. To measure how much memory such a load asks
 * for, the program's allocation functions are replaced here.
 */
#include "sysdata/SaveSlots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Clock.h"
#include "support/RecordBytes.h"
#include "support/SaveDataBytes.h"
#include "support/ScratchFolder.h"
#include "sysdata/SystemData.h"

// The allocation functions below pair malloc with free; the compiler's pairing check assumes the
// built-in ones wherever it inlines them into this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The largest single allocation while tracking is on: a damaged count must not allocate more than
// the file could hold. Replacing the allocation functions covers the whole test program; outside
// tracking they only pass through.
namespace {
// Atomic because any thread may allocate. Both are initialized with constants, so they are ready
// even for allocations made while other globals are still being constructed.
std::atomic<bool> g_bTrackAllocations{false};
std::atomic<size_t> g_nLargestAllocation{0};
}  // namespace

void* operator new(size_t size) {
    if (g_bTrackAllocations.load(std::memory_order_relaxed)) {
        size_t largest = g_nLargestAllocation.load(std::memory_order_relaxed);
        // When another thread changes the maximum first, the exchange fails and loads the new
        // value into largest. The loop then ends if that value is already big enough, so the body
        // stays empty.
        while (size > largest && !g_nLargestAllocation.compare_exchange_weak(largest, size)) {
        }
    }
    // malloc may return null for size 0, which would look like a failure, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Passes through the single form, so arrays are measured as well.
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// Slot numbers count from 0 and file names from 1, so slot 0 is Story01.
constexpr const char* kSlot0File = "user_data/story/Story01.dat";
constexpr const char* kChallengeFile = "user_data/challenge/Challenge.dat";

// The parts are all different, so a swap of two of them shows up.
const SYSTEMTIME kSaveTime = {2031, 12, 5, 19, 23, 58, 7, 250};

// Everything the progress would write, compared through a copy so the original is not touched.
std::string ProgressBytes(const cSaveData& progress) {
    cSaveData copy = progress;
    FilePtr fp = ScratchFile();
    // Save may move the map position and resize the challenge list in the record it writes, which
    // is why it is given the copy.
    EXPECT_EQ(copy.Save(fp.get()), 1);
    return FileBytes(fp.get());
}

// A short file of today's layout with every list present and a carried hero, so a truncation
// lands in every part of it.
SaveFile SmallFile() {
    SaveFile f(DATA_VERSION);
    f.Set("m_nLives", 4).Set("m_nScore", 1234).Set("m_nChallengeOpen", 1);
    f.SetString("m_strStageBase", "森.").SetString("m_strRankName", "abc");
    f.saved = {2020, 1, 3, 1, 0, 0, 0, 0};
    f.carryHeld = {1, 0, 1};
    f.carried = {{5, 6, 7, 8, 9, {{39, 30}}, "hero"}};
    f.results = {{"森.", "森.", 0, 0, 0, 800}};
    // One entry, matching the single challenge stage that the fixture sets.
    f.challenge = {{1, 900}};
    f.stageCleared = {1, 0, 1};
    f.variables = {4, 5, 6};
    f.varSnapshot = {7, 8};
    return f;
}

class SaveSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        bStripCR = 0;
        m_system.stages = g_SystemData.m_nChallengeStages;
        m_system.infinite = g_SystemData.m_vInfiniteLives;
        m_system.start = g_SystemData.m_vStartLives;
        g_SystemData.m_nChallengeStages = 1;
        g_SystemData.m_vInfiniteLives.assign({0, 0, 0, 0});
        // One entry for each play kind, with story at 0 and challenge at 1. The numbers differ, so
        // a load that takes the wrong entry is caught.
        g_SystemData.m_vStartLives.assign({3, 4, 5, 6});
        // The progress and the headers are copied before the resets below, so TearDown can put
        // them back.
        m_saved = g_SaveData;
        m_headers = g_vSlotHeaders;
        g_SaveData.Reset(1);
        g_vSlotHeaders.assign(STORY_SLOT_COUNT, SlotHeader());
        platform::SetLocalTimeForTest([] { return kSaveTime; });
        // The folders are made beforehand, since a save into a story folder that does not exist
        // fails.
        m_folder.MakeFolder("user_data/story");
        m_folder.MakeFolder("user_data/challenge");
    }
    void TearDown() override {
        platform::SetLocalTimeForTest(nullptr);
        // For a test that ends while the flag is set: saves in later tests would otherwise be
        // refused.
        g_bClosing = 0;
        g_SaveData = m_saved;
        g_vSlotHeaders = m_headers;
        g_SystemData.m_nChallengeStages = m_system.stages;
        g_SystemData.m_vInfiniteLives = m_system.infinite;
        g_SystemData.m_vStartLives = m_system.start;
    }

    struct {
        int32_t stages = 0;
        CheckedVector<int32_t> infinite, start;
    } m_system;
    cSaveData m_saved;
    CheckedVector<SlotHeader> m_headers;
    testsupport::ScratchFolder m_folder;
};

TEST_F(SaveSlotsTest, SlotPaths) {
    const std::pair<int, const char*> kCases[] = {
        {0, "user_data\\story\\Story01.dat"},
        {8, "user_data\\story\\Story09.dat"},
        {98, "user_data\\story\\Story99.dat"},
    };
    for (const auto& [slot, want] : kCases) {
        std::string path;
        BuildSlotPath(path, slot);
        EXPECT_EQ(path, want);
    }
}

TEST_F(SaveSlotsTest, SaveStampsTheDateAndLoadBringsTheProgressBack) {
    g_SaveData.m_nScore = 4321;
    g_SaveData.m_nLives = 3;
    g_SaveData.m_vVariables[1000] = 17;
    g_SaveData.m_strRankName = "ゆうしゃ";
    ASSERT_EQ(SaveStorySlot(8), 1);
    EXPECT_NE(m_folder.ReadFile("user_data/story/Story09.dat"), "<missing>");
    EXPECT_EQ(g_SaveData.m_stSaved.wYear, 2031);
    EXPECT_EQ(g_vSlotHeaders[8].m_bExists, 1);
    EXPECT_EQ(g_vSlotHeaders[8].m_stSaved.wMinute, 58);
    EXPECT_EQ(g_vSlotHeaders[8].m_stSaved.wMilliseconds, 250);
    EXPECT_EQ(g_vSlotHeaders[7].m_bExists, 0);
    // Taken after the save, so it includes the date stamped into the progress.
    const std::string saved = ProgressBytes(g_SaveData);

    g_SaveData.Reset(1);
    ASSERT_EQ(LoadStorySlot(8), 1);
    EXPECT_EQ(ProgressBytes(g_SaveData), saved);
    EXPECT_EQ(g_SaveData.m_nScore, 4321);
    EXPECT_EQ(g_SaveData.m_vVariables[1000], 17);

    // The list read afresh shows the slot with its date, and no other.
    g_vSlotHeaders[3].m_bExists = 1;
    ReadSlotList(g_vSlotHeaders);
    for (int i = 0; i < STORY_SLOT_COUNT; ++i) EXPECT_EQ(g_vSlotHeaders[i].m_bExists, i == 8 ? 1 : 0) << i;
    EXPECT_EQ(g_vSlotHeaders[8].m_stSaved.wDay, 19);
}

TEST_F(SaveSlotsTest, LoadFixesTheLivesForThePlayKind) {
    struct Case {
        const char* what;
        int infinite;
        int32_t lives, livesStart;
        int32_t wantLives, wantStart;
    };
    // 999999 stands for unlimited lives. If the project no longer gives them, the load replaces
    // the count with the start lives of the play kind, 3 for story; m_nLivesStart keeps its stored
    // value.
    const Case kCases[] = {
        {"limited lives stay", 0, 2, 5, 2, 5},
        {"unlimited no longer given", 0, 999999, 999999, 3, 999999},
        {"unlimited given", 1, 2, 5, 999999, 999999},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_SaveData.Reset(1);
        g_SaveData.m_nLives = c.lives;
        g_SaveData.m_nLivesStart = c.livesStart;
        ASSERT_EQ(SaveStorySlot(0), 1);
        // Both files are written before either is loaded, because a load changes the lives in
        // g_SaveData.
        ASSERT_EQ(SaveChallenge(), 1);
        // Changed between saving and loading, as if the project had been edited after the save was
        // made.
        g_SystemData.m_vInfiniteLives[0] = c.infinite;
        g_SystemData.m_vInfiniteLives[1] = c.infinite;
        ASSERT_EQ(LoadStorySlot(0), 1);
        EXPECT_EQ(g_SaveData.m_nLives, c.wantLives);
        EXPECT_EQ(g_SaveData.m_nLivesStart, c.wantStart);
        // Challenge play takes its own start lives (entry 1).
        ASSERT_EQ(LoadChallenge(), 1);
        // Where story play gets 3 lives from entry 0, challenge play gets 4 from entry 1.
        EXPECT_EQ(g_SaveData.m_nLives, c.wantLives == 3 ? 4 : c.wantLives);
        g_SystemData.m_vInfiniteLives.assign({0, 0, 0, 0});
    }
}

TEST_F(SaveSlotsTest, MissingFilesLoadNothing) {
    g_SaveData.m_nScore = 55;
    const std::string before = ProgressBytes(g_SaveData);
    EXPECT_EQ(LoadStorySlot(0), 0);
    // -1 and 99 lie just outside the slots 0 to 98.
    EXPECT_EQ(LoadStorySlot(-1), 0);
    EXPECT_EQ(LoadStorySlot(99), 0);
    EXPECT_EQ(LoadChallenge(), 0);
    EXPECT_EQ(ProgressBytes(g_SaveData), before);

    // A file of a newer player is absent too.
    SaveFile newer(DATA_VERSION + 1);
    m_folder.WriteFile(kSlot0File, newer.Bytes());
    m_folder.WriteFile(kChallengeFile, newer.Bytes());
    EXPECT_EQ(LoadStorySlot(0), 0);
    EXPECT_EQ(LoadChallenge(), 0);
    EXPECT_EQ(ProgressBytes(g_SaveData), before);
    // Yet its slot is in use: a new game must not write over a file it cannot read.
    ReadSlotList(g_vSlotHeaders);
    EXPECT_EQ(g_vSlotHeaders[0].m_bExists, 1);
    EXPECT_EQ(g_vSlotHeaders[0].m_bDamaged, 1);
    EXPECT_EQ(g_vSlotHeaders[1].m_bExists, 0);
    EXPECT_EQ(g_vSlotHeaders[1].m_bDamaged, 0);
}

TEST_F(SaveSlotsTest, SlotsOutsideTheListAreRefused) {
    // The range has to be checked before the slot is turned into a file number, since INT_MAX + 1
    // overflows.
    for (int slot : {-1, 99, INT_MAX, INT_MIN}) {
        EXPECT_EQ(SaveStorySlot(slot), 0) << slot;
    }
    // The names that slots -1 and 99 would have led to.
    EXPECT_EQ(m_folder.ReadFile("user_data/story/Story00.dat"), "<missing>");
    EXPECT_EQ(m_folder.ReadFile("user_data/story/Story100.dat"), "<missing>");
}

TEST_F(SaveSlotsTest, AFailedSaveKeepsTheFileAndTheList) {
    ASSERT_EQ(SaveStorySlot(0), 1);
    const std::string previous = m_folder.ReadFile(kSlot0File);
    const SlotHeader header = g_vSlotHeaders[0];
    g_SaveData.m_nScore = 999;
    // A different year, so a failed save that still changed the slot's header would be seen.
    platform::SetLocalTimeForTest([] {
        SYSTEMTIME later = kSaveTime;
        later.wYear = 2040;
        return later;
    });

    // While the program closes nothing is written.
    g_bClosing = 1;
    EXPECT_EQ(SaveStorySlot(0), 0);
    g_bClosing = 0;
    EXPECT_EQ(m_folder.ReadFile(kSlot0File), previous);
    EXPECT_EQ(g_vSlotHeaders[0].m_stSaved.wYear, header.m_stSaved.wYear);

    // A story folder that is gone.
    EXPECT_EQ(std::system(("rm -r '" + m_folder.Path() + "/user_data/story'").c_str()), 0);
    // Slot 1 has not been saved before, so a header that shows it as present could only come from
    // this failed save.
    EXPECT_EQ(SaveStorySlot(1), 0);
    EXPECT_EQ(g_vSlotHeaders[1].m_bExists, 0);

}

TEST_F(SaveSlotsTest, SaveIntoAReadOnlyStoryFolderKeepsTheFileAndTheList) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the super-user";
    ASSERT_EQ(SaveStorySlot(0), 1);
    const std::string previous = m_folder.ReadFile(kSlot0File);
    g_SaveData.m_nScore = 999;
    platform::SetLocalTimeForTest([] {
        SYSTEMTIME later = kSaveTime;
        later.wYear = 2040;
        return later;
    });
    // The folder can still be read and entered, but nothing can be created in it. The old file
    // itself stays writable, so the expected failure depends on the save needing a new entry in
    // the folder.
    ASSERT_EQ(chmod((m_folder.Path() + "/user_data/story").c_str(), 0555), 0);
    EXPECT_EQ(SaveStorySlot(0), 0);
    // Given back before the checks, so the scratch folder can be cleaned up even if one of them
    // fails.
    chmod((m_folder.Path() + "/user_data/story").c_str(), 0755);
    EXPECT_EQ(m_folder.ReadFile(kSlot0File), previous);
    EXPECT_EQ(g_vSlotHeaders[0].m_bExists, 1);
    EXPECT_EQ(g_vSlotHeaders[0].m_stSaved.wYear, 2031);
}

TEST_F(SaveSlotsTest, ChallengeProgressRoundTrip) {
    g_SaveData.m_nScore = 70;
    // Stage 1 is entry 0, and the score of 70 becomes its best.
    g_SaveData.RecordChallengeClear(1);
    ASSERT_EQ(SaveChallenge(), 1);
    g_SaveData.Reset(1);
    ASSERT_EQ(LoadChallenge(), 1);
    EXPECT_EQ(g_SaveData.m_vChallenge[0].m_nFirst, 1);
    EXPECT_EQ(g_SaveData.m_vChallenge[0].m_nSecond, 70);
}

// Loads that must fail: the slot lists as in use but damaged, the progress stays as it was. Returns the
// largest single allocation the two loads made.
size_t ExpectRefused(const testsupport::ScratchFolder& folder, const std::string& bytes) {
    folder.WriteFile(kSlot0File, bytes);
    const std::string before = ProgressBytes(g_SaveData);
    // One header is enough: only slot 0 is looked at.
    CheckedVector<SlotHeader> list(1);
    g_nLargestAllocation = 0;
    // Tracking covers just the two loads. The strings and copies made around them would otherwise
    // count towards the maximum.
    g_bTrackAllocations = true;
    const int loaded = LoadStorySlot(0);
    ReadSlotList(list);
    g_bTrackAllocations = false;
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(ProgressBytes(g_SaveData), before);
    EXPECT_EQ(list[0].m_bExists, 1);
    EXPECT_EQ(list[0].m_bDamaged, 1);
    return g_nLargestAllocation.load();
}

TEST_F(SaveSlotsTest, EveryTruncationIsRefused) {
    const std::string good = SmallFile().Bytes();
    m_folder.WriteFile(kSlot0File, good);
    // The whole file must load first; otherwise the refusals below would prove nothing about the
    // cut.
    ASSERT_EQ(LoadStorySlot(0), 1);
    g_SaveData.Reset(1);
    // Values the file does not hold, so a load that stops halfway and leaves part of its data
    // behind is noticed.
    g_SaveData.m_nScore = 31;
    g_SaveData.m_vVariables[1000] = 3;
    // Starts with an empty file and ends one byte short of the whole one.
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        ExpectRefused(m_folder, good.substr(0, size));
        if (HasFailure()) break;
    }
}

TEST_F(SaveSlotsTest, DamagedCountsAreRefusedWithoutLargeAllocations) {
    SaveFile full(DATA_VERSION);
    full.Set("m_nChallengeOpen", 1);
    full.carryHeld.assign(25, 1);
    full.carried = {{5, 6, 7, 8, 9, {}, "hero"}};
    full.results = {{"a.", "a.", 0, 0, 0, 1}};
    full.challenge = {{1, 2}};
    full.stageCleared.assign(1000, 1);
    full.variables.assign(1001, 2);
    full.varSnapshot.assign(1001, 3);
    const std::string good = full.Bytes();

    // Where each count lies: the file with that list and all after it empty ends in their counts.
    std::vector<size_t> offsets;
    const int kLists = 7;
    for (int k = 0; k < kLists; ++k) {
        SaveFile cut = full;
        // The lists in file order. Those that do not hold integers have no pointer here and are
        // emptied by the conditions on k below.
        std::vector<int32_t>* intLists[] = {&cut.carryHeld, nullptr, nullptr, nullptr, &cut.stageCleared,
                                            &cut.variables, &cut.varSnapshot};
        for (int j = k; j < kLists; ++j) {
            if (intLists[j]) intLists[j]->clear();
        }
        if (k <= 1) cut.carried.clear();
        if (k <= 2) cut.results.clear();
        if (k <= 3) cut.challenge.clear();
        // Emptied lists leave only their 4-byte counts at the end. For k = 0 that is seven counts,
        // so the first lies 28 bytes before the end; for k = 6 it is the last 4 bytes. What stands
        // before the count is the same as in the full file, so the offset holds there too.
        offsets.push_back(cut.Bytes().size() - 4 * static_cast<size_t>(kLists - k));
    }
    // The body's field count, string count and the first string's length.
    int32_t fields;
    std::memcpy(&fields, good.data() + 4, 4);
    // The field count lies at byte 4 and the integers follow from byte 8. With 10 fields, for
    // example, the string count would be at 48 and the first string's length at 52.
    const size_t stringCount = 8 + 4 * static_cast<size_t>(fields);
    offsets.insert(offsets.end(), {4, stringCount, stringCount + 4});

    g_SaveData.m_nScore = 31;
    for (size_t offset : offsets) {
        // Besides the negative counts and the largest one, 0x40000000 is chosen because four bytes
        // per entry make 2^32, which wraps to 0 in 32 bits.
        for (int32_t bad : {INT_MAX, 0x40000000, 1 << 20, -1, INT_MIN}) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << " count " << bad);
            std::string bytes = good;
            std::memcpy(bytes.data() + offset, &bad, 4);
            // No single request may exceed the file's own size, so a count has to be checked
            // against what the file can hold before memory is reserved for it.
            EXPECT_LE(ExpectRefused(m_folder, bytes), good.size());
        }
    }
}

}  // namespace
