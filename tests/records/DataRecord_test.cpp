/*
 * Pins down the stored form of a record, byte for byte, at three levels. A record body is a block
 * count, the numeric members, a string count and the strings; lists put an element count before
 * such bodies; a file puts a version word before everything. Two small sample records are loaded
 * from hand-built bytes and saved back, and damaged input must leave them unchanged. The globals
 * nFileVersion, nDataVersion, bStripCR, bFileTooNew and g_bClosing steer loading and saving, so
 * the fixtures reset those that could disturb another test.
 */
#include "records/DataRecord.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "platform/Files.h"
#include "records/IntPairRecord.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/RecordBytes.h"

namespace {

// One member of every stored width, an array, a member added in the current version, two strings.
class cSampleRecord : public cDataRecord {
public:
    // Members must be registered before ResetFields, which works on the registered ones. 77 is set
    // last so that the reset does not wipe it and a test can tell an unread member from a zero.
    cSampleRecord() {
        RegisterFields(DATA_VERSION);
        ResetFields();
        m_nLater = 77;
    }
    // Starts with ClearFields because registration is repeated: loading an older file needs that
    // version's shorter list, and afterwards the current one again.
    void RegisterFields(uint32_t v) override {
        ClearFields();
        AddField(&m_nA);
        AddField(&m_sB);
        AddField(&m_cC);
        AddField(&m_dD);
        // The whole array counts as one block, which makes six blocks in the current layout and
        // five before 1010.
        AddField(m_nArr, 3);
        if (v > 1009) AddField(&m_nLater);
        AddStringField(&m_strName);
        AddStringField(&m_strText);
    }
    int32_t m_nA = 0;
    int16_t m_sB = 0;
    uint8_t m_cC = 0;
    double m_dD = 0;
    int32_t m_nArr[3] = {};
    int32_t m_nLater = 0;
    std::string m_strName, m_strText;
};

// The body of a sample record with the given strings; `later` is left out for files before 1010.
RecordBytes SampleBody(bool withLater, const std::string& name, const std::string& text) {
    RecordBytes b;
    // The values are packed without padding. With the later member the numeric part takes 4 + 4 +
    // 2 + 1 + 8 + 12 + 4 = 35 bytes, so the string count starts at offset 35.
    b.I32(withLater ? 6 : 5).I32(-2).I16(-3).U8(200).F64(1.5).I32(7).I32(8).I32(9);
    if (withLater) b.I32(44);
    b.I32(2).Str(name).Str(text);
    return b;
}

class DataRecordTest : public ::testing::Test {
protected:
    // These globals are inputs of Load and Save, so each test starts from the current version with
    // carriage returns kept.
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        nFileVersion = DATA_VERSION;
        bStripCR = 0;
    }
    void TearDown() override { bStripCR = 0; }
};

TEST_F(DataRecordTest, SaveWritesTheBodyByteForByte) {
    cSampleRecord r;
    r.m_nA = -2; r.m_sB = -3; r.m_cC = 200; r.m_dD = 1.5;
    r.m_nArr[0] = 7; r.m_nArr[1] = 8; r.m_nArr[2] = 9; r.m_nLater = 44;
    r.m_strName = "";
    r.m_strText = "剣";  // two Shift-JIS bytes: stored length 3
    FilePtr fp = ScratchFile();
    ASSERT_EQ(r.Save(fp.get()), 1);
    EXPECT_EQ(FileBytes(fp.get()), SampleBody(true, "", "剣").Bytes());
    // The string section spelled out: two strings, "" as length 1 alone, then 3 and the bytes with NUL.
    EXPECT_EQ(FileBytes(fp.get()).substr(35), std::string("\x02\0\0\0\x01\0\0\0\x03\0\0\0\x8c\x95\0", 15));
}

TEST_F(DataRecordTest, LoadReadsHandWrittenBytes) {
    cSampleRecord r;
    FilePtr fp = MemoryFile(SampleBody(true, "abc", "").Bytes());
    ASSERT_EQ(r.Load(fp.get()), 1);
    EXPECT_EQ(r.m_nA, -2);
    EXPECT_EQ(r.m_sB, -3);
    EXPECT_EQ(r.m_cC, 200);
    EXPECT_EQ(r.m_dD, 1.5);
    EXPECT_EQ(r.m_nArr[2], 9);
    EXPECT_EQ(r.m_nLater, 44);
    EXPECT_EQ(r.m_strName, "abc");
    EXPECT_EQ(r.m_strText, "");
    // Load must stop exactly at the end of the body, because lists or further records follow it
    // directly in real files.
    EXPECT_EQ(std::fgetc(fp.get()), EOF);
}

TEST_F(DataRecordTest, OlderFileKeepsLaterMembersAndSavesTheCurrentLayout) {
    // Version 1009 has five blocks, so the body below leaves out m_nLater.
    nFileVersion = 1009;
    cSampleRecord r;
    FilePtr fp = MemoryFile(SampleBody(false, "n", "t").Bytes());
    ASSERT_EQ(r.Load(fp.get()), 1);
    EXPECT_EQ(r.m_nA, -2);
    EXPECT_EQ(r.m_nArr[2], 9);
    EXPECT_EQ(r.m_nLater, 77);  // the constructor's value
    // The load registered the members of version 1009 for reading, and must put the current six
    // back before it returns.
    EXPECT_EQ(r.Fields().size(), 6u);
    FilePtr out = ScratchFile();
    // nFileVersion is still 1009 here, yet the save must write the six-block layout.
    r.m_nLater = 44;
    r.Save(out.get());
    EXPECT_EQ(FileBytes(out.get()), SampleBody(true, "n", "t").Bytes());
}

TEST_F(DataRecordTest, StringsAreCutAtTheirFirstNul) {
    RecordBytes b;
    // The stored length decides how many bytes are consumed, even past a NUL. If reading stopped
    // at the NUL in the first string, the leftover bytes would be taken for the next length.
    b.I32(0).I32(2).I32(4).Raw(std::string("ab\0c", 4)).I32(3).Raw("xyz");  // no NUL within the length
    cSampleRecord r;
    FilePtr fp = MemoryFile(b.Bytes());
    ASSERT_EQ(r.Load(fp.get()), 1);
    EXPECT_EQ(r.m_strName, "ab");
    EXPECT_EQ(r.m_strText, "xyz");
}

TEST_F(DataRecordTest, CarriageReturnsAreStrippedWhenAsked) {
    // A string made of a lone carriage return becomes empty, and the flag takes effect at load
    // time.
    for (int strip : {0, 1}) {
        bStripCR = strip;
        cSampleRecord r;
        FilePtr fp = MemoryFile(SampleBody(true, "a\r\nb\r\n", "\r").Bytes());
        ASSERT_EQ(r.Load(fp.get()), 1);
        EXPECT_EQ(r.m_strName, strip ? "a\nb\n" : "a\r\nb\r\n");
        EXPECT_EQ(r.m_strText, strip ? "" : "\r");
    }
}

TEST_F(DataRecordTest, FewerBlocksAndStringsReadOnlyThoseGiven) {
    cSampleRecord r;
    r.m_sB = 5;
    r.m_strText = "keep";
    RecordBytes b;
    // One block and one string: the first of each is read, and the members after them keep their
    // values.
    b.I32(1).I32(12).I32(1).Str("only");
    FilePtr fp = MemoryFile(b.Bytes());
    ASSERT_EQ(r.Load(fp.get()), 1);
    EXPECT_EQ(r.m_nA, 12);
    EXPECT_EQ(r.m_sB, 5);
    EXPECT_EQ(r.m_strName, "only");
    EXPECT_EQ(r.m_strText, "keep");
}

// A damaged body is refused and leaves every member as it was.
TEST_F(DataRecordTest, DamagedBodiesAreRefusedUntouched) {
    struct Case { const char* what; std::string bytes; };
    // This body is 54 bytes long: 35 for the numbers, 4 for the string count, 8 for "abc" and 7
    // for "de", each with its length and NUL. The loop below therefore tries cuts of 0 to 53
    // bytes.
    const std::string good = SampleBody(true, "abc", "de").Bytes();
    // Stored lengths include the NUL, so 1 is the smallest valid length and 0 is damage. The huge
    // length must be refused without trusting it for an allocation.
    std::vector<Case> cases = {
        {"more blocks than registered", RecordBytes().I32(7).Raw(good.substr(4)).I32(0).Bytes()},
        {"negative block count", RecordBytes().I32(-1).I32(0).Bytes()},
        {"more strings than registered", RecordBytes().I32(0).I32(3).Str("a").Str("b").Str("c").Bytes()},
        {"negative string count", RecordBytes().I32(0).I32(-5).Bytes()},
        {"string length 0", RecordBytes().I32(0).I32(1).I32(0).Bytes()},
        {"negative string length", RecordBytes().I32(0).I32(1).I32(-100).Bytes()},
        {"huge string length", RecordBytes().I32(0).I32(1).I32(0x7FFFFFFF).Raw("abc").Bytes()},
    };
    for (size_t cut = 0; cut < good.size(); ++cut) cases.push_back({"truncated", good.substr(0, cut)});
    for (const Case& c : cases) {
        cSampleRecord r;
        // Many cuts fall after the numeric part, so Load has to read the whole body before it
        // stores anything in the members.
        r.m_nA = 1; r.m_nArr[0] = 2; r.m_strName = "old";
        FilePtr fp = MemoryFile(c.bytes);
        EXPECT_EQ(r.Load(fp.get()), 0) << c.what << " " << c.bytes.size();
        EXPECT_EQ(r.m_nA, 1) << c.what;
        EXPECT_EQ(r.m_nArr[0], 2) << c.what;
        EXPECT_EQ(r.m_strName, "old") << c.what;
        // A refused load must also leave the current registration in place.
        EXPECT_EQ(r.Fields().size(), 6u);
    }
}

TEST_F(DataRecordTest, ResetCopyAndAssignWorkOnTheRegisteredMembers) {
    cSampleRecord a, b;
    a.m_nA = 3; a.m_dD = 2.5; a.m_strText = "x";
    b.CopyFields(a);
    EXPECT_EQ(b.m_nA, 3);
    EXPECT_EQ(b.m_dD, 2.5);
    EXPECT_EQ(b.m_strText, "x");
    b.ResetFields();
    EXPECT_EQ(b.m_nA, 0);
    // A reset gives zero, not the 77 that the constructor sets afterwards.
    EXPECT_EQ(b.m_nLater, 0);
    EXPECT_EQ(b.m_strText, "");
    cSampleRecord c = a;  // a copy's descriptors describe the copy, never the source
    c.ResetFields();
    EXPECT_EQ(a.m_nA, 3);
    // Assignment has the same duty as copying: if b took over a's descriptors, the reset on the
    // next line would clear a.
    b = a;
    b.ResetFields();
    EXPECT_EQ(a.m_dD, 2.5);
}

RecordBytes PairList(std::initializer_list<std::pair<int, int>> pairs) {
    RecordBytes b;
    b.I32(static_cast<int32_t>(pairs.size()));
    // Each element is a full record body: block count 2, two values and string count 0, 16 bytes
    // in all.
    for (auto [x, y] : pairs) b.I32(2).I32(x).I32(y).I32(0);
    return b;
}

std::vector<std::pair<int, int>> Values(const CheckedVector<cIntPairRecord>& list) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : list) out.push_back({e.m_nFirst, e.m_nSecond});
    return out;
}

TEST_F(DataRecordTest, KeepAndReplaceListForms) {
    using V = std::vector<std::pair<int, int>>;
    // Differs from the elements in the list, so the results show where an unread value came from.
    const cIntPairRecord def(9, 9);
    auto fresh = [] {
        CheckedVector<cIntPairRecord> l;
        l.push_back(cIntPairRecord(1, 1));
        l.push_back(cIntPairRecord(2, 2));
        return l;
    };
    struct Case { RecordBytes bytes; bool keep; bool ok; V result; };
    // One element body that holds only its first value: the rest comes from the element it loads into.
    RecordBytes partial = RecordBytes().I32(3).I32(1).I32(5).I32(0).I32(1).I32(6).I32(0).I32(0).I32(0);
    // Keep loads into the elements already there, Replace into copies of def. The partial list
    // gives 5, 6 and nothing as first values, so Keep yields {5, 1}, {6, 2} and a new {9, 9},
    // while Replace yields 9 for each missing value. A count of 0 leaves the list alone under Keep
    // and empties it under Replace; a negative count is ignored by Keep and refused by Replace.
    // The cut at 30 bytes falls inside the second element, after 4 + 16 bytes.
    const Case cases[] = {
        {PairList({{5, 6}, {7, 8}, {3, 4}}), true, true, V{{5, 6}, {7, 8}, {3, 4}}},
        {PairList({{5, 6}}), true, true, V{{5, 6}}},
        {RecordBytes().I32(0), true, true, V{{1, 1}, {2, 2}}},
        {RecordBytes().I32(-3), true, true, V{{1, 1}, {2, 2}}},
        {partial, true, true, V{{5, 1}, {6, 2}, {9, 9}}},
        {PairList({{5, 6}}), false, true, V{{5, 6}}},
        {RecordBytes().I32(0), false, true, V{}},
        {partial, false, true, V{{5, 9}, {6, 9}, {9, 9}}},
        {RecordBytes().I32(-1), false, false, V{{1, 1}, {2, 2}}},
        {RecordBytes().I32(1000000), true, false, V{{1, 1}, {2, 2}}},
        {RecordBytes().Raw(PairList({{5, 6}, {7, 8}}).Bytes().substr(0, 30)), true, false, V{{1, 1}, {2, 2}}},
        {RecordBytes().Raw(PairList({{5, 6}, {7, 8}}).Bytes().substr(0, 30)), false, false, V{{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        // A new list for each case, since a refused read is judged by the elements it started
        // with.
        auto list = fresh();
        FilePtr fp = MemoryFile(c.bytes.Bytes());
        bool ok = c.keep ? ReadListKeep(fp.get(), list, def) : ReadListReplace(fp.get(), list, def);
        EXPECT_EQ(ok, c.ok) << c.bytes.Size();
        EXPECT_EQ(Values(list), c.result) << c.bytes.Size();
    }
}

TEST_F(DataRecordTest, WriteListWritesCountThenBodies) {
    CheckedVector<cIntPairRecord> list;
    list.push_back(cIntPairRecord(5, 6));
    list.push_back(cIntPairRecord(-1, 0));
    FilePtr fp = ScratchFile();
    ASSERT_TRUE(WriteList(fp.get(), list));
    EXPECT_EQ(FileBytes(fp.get()), PairList({{5, 6}, {-1, 0}}).Bytes());
}

}  // namespace

namespace {

using testsupport::ScratchFolder;

// A record with a list after its base body, as most project records have.
class cListRecord : public cDataRecord {
public:
    cListRecord() {
        RegisterFields(DATA_VERSION);
        ResetFields();
    }
    void RegisterFields(uint32_t) override {
        ClearFields();
        AddField(&m_nValue);
        AddStringField(&m_strName);
    }
    // The list follows the base body in the file, so it can be read only after the body has
    // loaded. If the list then fails, the base members are already changed; the caller has to undo
    // that.
    int Load(FILE* fp) override {
        return cDataRecord::Load(fp) && ReadListReplace(fp, m_vPairs, cIntPairRecord());
    }
    int Save(FILE* fp) override { return cDataRecord::Save(fp) && WriteList(fp, m_vPairs); }
    int32_t m_nValue = 0;
    std::string m_strName;
    CheckedVector<cIntPairRecord> m_vPairs;
};

// The base body ends at byte 25 of 61, after the version word, so cuts from there on fail inside
// the list.
std::string NamedPairsFile(uint32_t version) {
    return RecordBytes().U32(version).I32(1).I32(31).I32(1).Str("名前").Append(PairList({{1, 2}, {3, 4}})).Bytes();
}

class DataFileTest : public DataRecordTest {
protected:
    void TearDown() override {
        DataRecordTest::TearDown();
        // Left at 1, this flag would make saves in later tests fail.
        g_bClosing = 0;
    }
    ScratchFolder folder;
    LogCapture log;
};

TEST_F(DataFileTest, VersionWordDecidesWhetherAFileIsRead) {
    struct Case { uint32_t version; int loaded; int tooNew; };
    // Version 55 loads because this record has the same layout for all versions. 0x80000000 checks
    // that the comparison is unsigned: as a signed number it would be negative and pass for an old
    // file.
    const Case cases[] = {{1010, 1, 0}, {55, 1, 0}, {1011, 0, 1}, {0x80000000u, 0, 1}};
    for (const Case& c : cases) {
        folder.WriteFile("data/List.dat", NamedPairsFile(c.version));
        cListRecord r;
        // The path differs from the written name in case and separator, and must still find the
        // file.
        EXPECT_EQ(r.LoadFromFile("DATA\\list.dat"), c.loaded) << c.version;
        EXPECT_EQ(bFileTooNew, c.tooNew) << c.version;
        // The version word is stored even when the file is refused.
        EXPECT_EQ(nFileVersion, c.version);
        EXPECT_EQ(r.m_nValue, c.loaded ? 31 : 0);
        EXPECT_EQ(r.m_vPairs.size(), c.loaded ? 2u : 0u);
    }
}

TEST_F(DataFileTest, FailureReportNamesThePathAndANewerVersion) {
    folder.WriteFile("New.dat", NamedPairsFile(1011));
    cListRecord r;
    EXPECT_EQ(r.LoadFromFile("New.dat"), 0);
    ReportLoadFailure("New.dat");
    EXPECT_EQ(r.LoadFromFile("Missing.dat"), 0);
    EXPECT_EQ(bFileTooNew, 1);  // an absent file leaves the flag
    // Two bytes are not enough for a version word. The report below lacks the line about newer
    // versions, so this load must have cleared the flag left by New.dat.
    folder.WriteFile("Short.dat", "\xf2\x03");
    // The earlier lookups may have remembered the folder's contents from before this file existed.
    platform::ForgetFolderListings();
    EXPECT_EQ(r.LoadFromFile("Short.dat"), 0);
    ReportLoadFailure("Short.dat");
    EXPECT_EQ(log.Contents(),
              std::string("New.dat の読み込みに失敗しました！\r\n実行ファイル(.exe)より上位のバージョンのファイルは使用できません。\r\n") +
                  "Short.dat の読み込みに失敗しました！\r\n");
}

TEST_F(DataFileTest, EmptyPathOpensTheFileNamedErr) {
    cListRecord r;
    // With no file of that name the load simply fails; once it exists, the same empty path
    // succeeds.
    EXPECT_EQ(r.LoadFromFile(""), 0);
    folder.WriteFile("err", NamedPairsFile(1010));
    platform::ForgetFolderListings();
    EXPECT_EQ(r.LoadFromFile(""), 1);
}

TEST_F(DataFileTest, SaveWritesVersionAndBodyAndNothingWhileClosing) {
    // The version word in the saved file comes from this global.
    nDataVersion = 1010;
    cListRecord r;
    r.m_nValue = 31;
    r.m_strName = "名前";
    r.m_vPairs.push_back(cIntPairRecord(1, 2));
    r.m_vPairs.push_back(cIntPairRecord(3, 4));
    ASSERT_EQ(r.SaveToFile("Out.dat"), 1);
    EXPECT_EQ(folder.ReadFile("Out.dat"), NamedPairsFile(1010));
    // Changes the record, so a write that went through by mistake would alter the file compared
    // below.
    r.m_nValue = 5;
    // A write that cannot be made reports failure and leaves the old file whole.
    ASSERT_TRUE(platform::SetProjectFileReadOnly("Out.dat", true));
    EXPECT_EQ(r.SaveToFile("Out.dat"), 0);
    EXPECT_EQ(folder.ReadFile("Out.dat"), NamedPairsFile(1010));
    // Lifted first, so that the next failure can come only from g_bClosing.
    ASSERT_TRUE(platform::SetProjectFileReadOnly("Out.dat", false));
    g_bClosing = 1;
    EXPECT_EQ(r.SaveToFile("Out.dat"), 0);
    EXPECT_EQ(folder.ReadFile("Out.dat"), NamedPairsFile(1010));
}

// Every cut of a small file is refused and leaves the whole record, list included, as it was.
TEST_F(DataFileTest, TruncatedFilesLeaveTheRecordAsBefore) {
    const std::string full = NamedPairsFile(1010);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        folder.WriteFile("Cut.dat", full.substr(0, cut));
        cListRecord r;
        r.m_nValue = -9;
        // The carriage return, with stripping switched on, checks how the old state comes back:
        // restoring the name through a stripping load would turn it into "old".
        r.m_strName = "old\r";
        r.m_vPairs.push_back(cIntPairRecord(7, 7));
        bStripCR = 1;
        EXPECT_EQ(r.LoadFromFile("Cut.dat"), 0) << cut;
        EXPECT_EQ(r.m_nValue, -9) << cut;
        EXPECT_EQ(r.m_strName, "old\r") << cut;
        ASSERT_EQ(r.m_vPairs.size(), 1u) << cut;
        EXPECT_EQ(r.m_vPairs[0].m_nFirst, 7) << cut;
    }
}

}  // namespace
