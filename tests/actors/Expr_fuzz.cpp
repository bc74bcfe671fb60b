// Code texts made from the language's pieces and noise: every one must come back, either done, or
// with one message box, or silently for an empty target slot, or with the bad-index report; never a
// trap, a sanitizer report or a hang.
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ExprTestEnv.h"
#include "actors/Status.h"
#include "support/Progress.h"

namespace {

const char* const kPieces[] = {
    "=", "+", "-", "*", "/", "%", "==", "+-", "0", "1", "-1", "+7", "2147483647", "-2147483648",
    "2147483648", "99999999999999999999", "-0", "007", "12ab", "1+2", "v1", "v2", "v3", "v4", "v5", "v6",
    "v7", "v8", "hp", "sp", "mhp", "msp", "cid", "x_rel", "x_abs", "x_scr", "y_rel", "y_abs", "y_scr", "z",
    "mark", "sight", "power", "imp", "def", "impd", "stop", "getsc", "time", "scrlx", "scrly", "score",
    "life", "fA", "fB", "rA", "rB", "C0", "C3", "C1000", "C1001", "C-1", "C", "Cx", "S0", "S999", "S1000",
    "S-5", "S", "my.", "tg.", "tg1.", "tg2.", "tg3.", "tg4.", "pl.", "sys.", "foo.", ".", "..", "my.tg1.",
    "sys.hp", "sys.life", "tg1.hp", "pl.v1", "rand", "rand(", "rand()", "rand(1)", "rand(1,6)", "rand(6,1)",
    "rand(,)", "rand(1,,2)", "rand(1,2,3)", "rand( 1 , 2 )", "(", ")", "( ", " )", "()", "(1)", "((", "))",
    ",", ",,", "x(", "abc", "\x82\xa0", "\x81\x40", "\x83\x5c", "\xff", "\x80", "\x9f\x28", "\x00",
};
const char kBlanks[] = {' ', ' ', ' ', '\t', '\r', '\n'};

// A text that does not come back ends the program with its own message and the text, once the
// program had a half minute of the machine's time without another coming back (Progress.h).
class HangWatch {
public:
    HangWatch()
        : m_watchdog([this] {
              testsupport::ProgressWatch watch = testsupport::ProgressWatch::ThisProgram()
                                                     .Counting([this] { return m_back.load(); }, "texts back")
                                                     .GiveUpAfterFrames(LONG_MAX);
              std::string why;
              if (testsupport::WaitWhileMoving([this] { return m_done.load(); }, watch,
                                               testsupport::kStandStillSeconds, &why))
                  return;
              std::lock_guard lock(m_mutex);
              std::fprintf(stderr, "a code text did not come back (%s): %s\n", why.c_str(), m_text.c_str());
              std::_Exit(1);
          }) {}
    ~HangWatch() {
        m_done = true;
        m_watchdog.join();
    }
    void Running(const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_text = text;
    }
    void Back() { ++m_back; }

private:
    std::mutex m_mutex;
    std::string m_text;
    std::atomic<uint64_t> m_back{0};
    std::atomic<bool> m_done{false};
    std::thread m_watchdog;
};

class ExprFuzz : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        m_savedScroll[0] = g_StageData.m_nAutoScrollX;
        m_savedScroll[1] = g_StageData.m_nAutoScrollY;
        Play().m_Heroes.resize(1);
        SetUpChara(Play().m_Heroes[0], 3, KIND_HERO);
        int32_t x = 0;
        m_bPositionsRead = GetCharaPosX(x, &m_actor, 2, &m_actor) != 0;
    }
    void TearDown() override {
        Play().m_Heroes.clear();
        g_StageData.m_nAutoScrollX = m_savedScroll[0];
        g_StageData.m_nAutoScrollY = m_savedScroll[1];
        ExprTest::TearDown();
    }

    // Runs one text and checks that its outcome is one of the allowed ones.
    void Check(const std::string& text) {
        ResetState();
        m_hangWatch.Running(Shown(text));
        const int result = RunCode(text, &m_actor);
        m_hangWatch.Back();
        const bool bounds = g_bClosing.load() != 0;
        const size_t boxes = m_messages.size();
        ASSERT_LE(boxes, 1u) << Shown(text);
        ++m_outcomes[result == 1 ? 0 : boxes == 1 ? 1 : bounds ? 2 : 3];
        if (result == 1) {
            ASSERT_EQ(boxes, 0u) << Shown(text);
            return;
        }
        ASSERT_EQ(result, 0) << Shown(text);
        if (boxes == 1 || bounds) return;
        const bool emptySlot = text.find("tg2.") != std::string::npos || text.find("tg3.") != std::string::npos ||
                               text.find("tg4.") != std::string::npos;
        const bool position = !m_bPositionsRead && (text.find("x_") != std::string::npos ||
                                                    text.find("y_") != std::string::npos);
        ASSERT_TRUE(emptySlot || position) << "silent failure: " << Shown(text);
    }

    static std::string Shown(const std::string& text) {
        return text.size() > 200 ? text.substr(0, 200) + "..." : text;
    }

    bool m_bPositionsRead = false;
    // Texts done, stopped with a box, stopped after a bad index, stopped silently.
    int m_outcomes[4] = {};

private:
    int32_t m_savedScroll[2] = {};
    HangWatch m_hangWatch;
};

std::string RandomText(std::mt19937& gen, size_t maxPieces) {
    std::uniform_int_distribution<size_t> pieceCount(0, maxPieces);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> blank(0, static_cast<int>(std::size(kBlanks)) - 1);
    std::uniform_int_distribution<int> choice(0, 99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    const size_t n = pieceCount(gen);
    for (size_t i = 0; i < n; ++i) {
        const int c = choice(gen);
        if (c < 3) {
            text += static_cast<char>(byte(gen));
        } else if (c < 5) {
            // A run of parentheses, balanced or not.
            text.append(static_cast<size_t>(choice(gen) % 40), choice(gen) % 2 ? '(' : ')');
        } else {
            const char* p = kPieces[piece(gen)];
            text += p[0] ? std::string(p) : std::string(1, '\0');
        }
        // Most pieces are separated; some run together.
        if (choice(gen) < 80) text += kBlanks[blank(gen)];
    }
    return text;
}

TEST_F(ExprFuzz, HundredThousandTextsAllComeBack) {
    std::mt19937 gen(20261214);
    for (int i = 0; i < 100000; ++i) {
        Check(RandomText(gen, 24));
        if (HasFatalFailure()) return;
    }
    // The generator reaches every way a text can end.
    for (int outcome : m_outcomes) EXPECT_GT(outcome, 100);
}

TEST_F(ExprFuzz, LongTextsComeBack) {
    std::mt19937 gen(7);
    const std::string kRepeats[] = {"(1) ", "rand(1,2) ", "v1 = v1 + 1 ", "( 1 + ( 2 * 3 ) ) - ", "C3 = C3 - 1 ",
                                    "1 * 2 / 3 % 4 "};
    for (const std::string& unit : kRepeats) {
        std::string text;
        while (text.size() < 64 * 1024) text += unit;
        Check(text);
        Check(text + "+");
        Check("+ " + text);
    }
    std::string noise;
    while (noise.size() < 64 * 1024) noise += RandomText(gen, 64);
    Check(noise);
}

TEST_F(ExprFuzz, NestingAHundredThousandDeepIsRefused) {
    const size_t depth = 100000;
    Check("v1 = " + std::string(depth, '(') + "1" + std::string(depth, ')'));
    EXPECT_EQ(m_messages.size(), 1u);
    Check("v1 = " + std::string(depth, '(') + "1");
    EXPECT_EQ(m_messages.size(), 1u);
    std::string calls = "v1 = ";
    for (size_t i = 0; i < depth; ++i) calls += "rand(1,";
    calls += "1" + std::string(depth, ')');
    Check(calls);
    EXPECT_EQ(m_messages.size(), 1u);
}

// A text whose message box is never answered does not come back: the watch ends the program with its
// message and the text. (The watch runs in the program that runs the text only: one here would see
// this program wait for it.)
using ExprFuzzWatch = ExprTest;
TEST_F(ExprFuzzWatch, ATextThatDoesNotComeBackEndsTheProgram) {
    // A fresh program with a watch of its own, not a copy of this one without its threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string text = "v1 = (1";
    EXPECT_EXIT(
        {
            platform::SetMessageBoxResponder([](const std::string&, const std::string&, unsigned) {
                std::promise<int> answer;
                return answer.get_future().get();
            });
            const testsupport::ShortHungTime shortHung;
            HangWatch watch;
            watch.Running(text);
            RunCode(text, &m_actor);
            watch.Back();
        },
        ::testing::ExitedWithCode(1), "a code text did not come back \\(it is hung: [^\n]*\\): v1 = \\(1\n");
}

}  // namespace
