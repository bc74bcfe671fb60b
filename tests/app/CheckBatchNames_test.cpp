// scripts/check-batch-names on a tree of its own: two files of one folder, which share a batch, and
// the functions of one name, one of them file-local, that the batch would let one file's calls pick
// from the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PlayerRun.h"

namespace check_batch_names_test {

using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

// Runs the script under bash once for each row of a table and compares its exit code and its
// output with what the row expects. A row gives the source text of two files, which are written
// into a fresh temporary tree beside a copy of the script. A row with a name expects exit code 1
// and a report of that name with both files; a row without one expects exit code 0 and no output.
// Error output has to stay empty in both cases.
struct Case {
    const char* name;
    const char* one;    // actors/One.cpp
    const char* two;    // actors/Two.cpp
    const char* found;  // the name the script reports the pair by, or null when it passes
};

// The two functions differ in parameter type, int against long, so in one translation unit they
// are overloads and not a redefinition. A call Width(1L) in One.cpp converts to int while the file
// stands alone, but picks the long version once Two.cpp is compiled with it. An anonymous
// namespace inside play is left out of the reported name (play::Step), while one around play is
// spelled out as (anonymous)::play::Step.
const Case kCases[] = {
    {"static beside static", "static int Width(int x) { return x; }\n",
     "static int Width(long x) { return 2 * x; }\n", "Width"},
    {"anonymous beside anonymous", "namespace {\nint Width(int x) { return x; }\n}\n",
     "namespace {\nint Width(long x) { return 2 * x; }\n}\n", "Width"},
    {"static beside anonymous", "static int Width(int x) { return x; }\n",
     "namespace {\nint Width(long x) { return 2 * x; }\n}\n", "Width"},
    {"static in one named namespace", "namespace play {\nstatic int Step(int x) { return x; }\n}\n",
     "namespace play {\nstatic int Step(long x) { return x; }\n}\n", "play::Step"},
    {"static beside anonymous in one named namespace", "namespace play {\nstatic int Step(int x) { return x; }\n}\n",
     "namespace play {\nnamespace {\nint Step(long x) { return x; }\n}\n}\n",
     "play::Step"},
    {"a named namespace inside an anonymous one", "namespace {\nnamespace play {\nint Step(int x) { return x; }\n}\n}\n",
     "namespace {\nnamespace play {\nint Step(long x) { return x; }\n}\n}\n", "(anonymous)::play::Step"},
    {"static beside an external function", "static int Width(int x) { return x; }\n",
     "int Width(long x) { return 2 * x; }\n", "Width"},
    {"anonymous beside an external function in one named namespace",
     "namespace play {\nnamespace {\nint Step(int x) { return x; }\n}\n}\n",
     "namespace play {\nint Step(long x) { return x; }\n}\n", "play::Step"},
    {"anonymous beside an external function of the named namespace defined out of it",
     "namespace play {\nnamespace {\nint Step(int x) { return x; }\n}\n}\n",
     "namespace play {\nint Step(long x);\n}\nint play::Step(long x) { return x; }\n", "play::Step"},
    // Names the batch keeps apart.
    {"two external functions", "int Width(int x) { return x; }\n", "int Width(long x) { return 2 * x; }\n", nullptr},
    {"static in two named namespaces", "namespace play {\nstatic int Step(int x) { return x; }\n}\n",
     "namespace draw {\nstatic int Step(long x) { return x; }\n}\n", nullptr},
    {"static beside a function of the named namespace", "static int Step(int x) { return x; }\n",
     "namespace play {\nstatic int Step(long x) { return x; }\n}\n", nullptr},
    {"a named namespace inside an anonymous one beside that name outside",
     "namespace {\nnamespace play {\nint Step(int x) { return x; }\n}\n}\n",
     "namespace play {\nstatic int Step(long x) { return x; }\n}\n", nullptr},
    {"a member defined out of its class", "namespace play {\nstatic int Step(int x) { return x; }\n}\n",
     "namespace play {\nstruct Walk {\n    int Step(long x);\n};\n}\nint play::Walk::Step(long x) { return x; }\n",
     nullptr},
    {"members of two classes", "namespace {\nstruct A {\n    static int Width(int x) { return x; }\n};\n}\n",
     "namespace {\nstruct B {\n    static int Width(long x) { return x; }\n};\n}\n", nullptr},
};

TEST(CheckBatchNames, FindsFileLocalFunctionsOfOneNameInOneBatch) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The script and the folders it walks, in a tree of their own.
        TempFolder tree;
        std::filesystem::create_directories(tree / "scripts");
        // This overload of copy_file throws when the script can't be copied, so the test fails
        // here and not later with a puzzling exit code.
        std::filesystem::copy_file(testsupport::SourceDir() + "/scripts/check-batch-names",
                                   tree / "scripts/check-batch-names");
        // Only actors gets source files; the other folders exist but stay empty.
        for (const char* folder : {"platform", "base", "records", "gfx", "actors", "sysdata", "scenes", "sound", "res",
                                   "app", "tests/app"}) {
            std::filesystem::create_directories(tree / folder);
        }
        WriteTextFile(tree / "actors/One.cpp", c.one);
        WriteTextFile(tree / "actors/Two.cpp", c.two);
        ChildProcess check;
        // The script is handed to bash as an argument, so the copy needs no execute permission.
        // Its error output goes to a file, apart from the report that Wait collects.
        ASSERT_TRUE(check.Start("/bin/bash", {tree / "scripts/check-batch-names"}, {}, tree / "err.txt"));
        std::string out;
        const int code = check.Wait(&out);
        // Catches a shell error inside the script even when the exit code happens to be the
        // expected one.
        EXPECT_EQ(ReadTextFile(tree / "err.txt"), "");
        if (c.found) {
            EXPECT_EQ(code, 1);
            // rfind with position 0 tests for a prefix: it yields 0 only when the output begins
            // with this text.
            EXPECT_EQ(out.rfind("check-batch-names: file-local functions of the same name in actors (", 0), 0u) << out;
            // The line break after the second path pins the end of the list, so a further file
            // behind the two would not match.
            EXPECT_NE(out.find(std::string(c.found) + ": actors/One.cpp actors/Two.cpp\n"), std::string::npos) << out;
        } else {
            EXPECT_EQ(code, 0) << out;
            EXPECT_EQ(out, "");
        }
    }
}

}  // namespace

}  // namespace check_batch_names_test
