/*
 * Checks the optional block of key=value lines that may follow the 496 record lines and holds what
 * the records cannot express. The tests build a file from the reset records and a block, load it,
 * and look at the program, at the problem text the loader returns and at the bytes a new save
 * gives. A marker line must open the block, otherwise the text after the records is ignored.
 * Settings at their defaults are not written, so a program without extensions saves as plain
 * records. Where the block and a record overlap, as with waits and actions, the two must be kept
 * in step.
 */
#include "model/extension_block.h"

#include <gtest/gtest.h>

#include "model/configuration_file.h"
#include "platform/system/configuration_store.h"
#include "tests/support/program_table.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::ReadBytes;
using testing::ResetFileBytes;
using testing::ResetProgram;
using testing::TempDir;
using testing::WriteBytes;

// The ending the saver writes. The tests compare whole files byte for byte, so the blocks built
// here need the same one.
constexpr char kEnd[] = "\r\r\n";

std::string Block(std::initializer_list<std::string> lines) {
    std::string block = std::string(kExtensionMarker) + kEnd;
    for (const std::string& line : lines) block += line + kEnd;
    return block;
}

// The problem text is empty when every line of the block could be read. An unreadable setting is
// reported here and does not make the load throw.
struct Loaded {
    EventProgram program;
    std::string problem;
};

Loaded Load(const std::string& bytes) {
    TempDir dir;
    const std::string path = dir.File("p.klk");
    WriteBytes(path, bytes);
    Loaded loaded{ResetProgram(), {}};
    loaded.problem = LoadConfigurationFile(path, loaded.program);
    return loaded;
}

std::string Saved(const EventProgram& program) {
    TempDir dir;
    const std::string path = dir.File("s.klk");
    SaveConfigurationFile(program, path);
    return ReadBytes(path);
}

// What lies after line 496 of a saved file.
std::string AfterTheRecords(const std::string& bytes) {
    std::size_t at = 0;
    for (int line = 0; line < kConfigurationLines; ++line) at = bytes.find('\n', at) + 1;
    return bytes.substr(at);
}

// Each line is loaded alone, so a setting must work without its companions: notches without a
// scroll action, or an end point without a drag. Durations are seconds with up to three decimals,
// kept as milliseconds: 90.5 becomes 90500. Several values sit at the edge of their range, such as
// a hold of 10000 or 100 notches.
TEST(ExtensionBlock, EachSettingLoadsAndSavesBackAsItCame) {
    const struct {
        std::string line;
        bool (*loaded)(const EventProgram&);
    } cases[] = {
        {"rounds=3", [](const EventProgram& p) { return p.extensions.rounds == 3; }},
        {"duration=90.5", [](const EventProgram& p) { return p.extensions.durationMs == 90500; }},
        {"duration=0.001", [](const EventProgram& p) { return p.extensions.durationMs == 1; }},
        {"event.4.wait_ms=250", [](const EventProgram& p) { return p.extensions.events[4].waitMs == 250; }},
        {"event.99.wait_ms=86399999", [](const EventProgram& p) { return p.extensions.events[99].waitMs == 86399999; }},
        {"event.4.hold_ms=0", [](const EventProgram& p) { return p.extensions.events[4].holdMs == 0; }},
        {"event.1.hold_ms=10000", [](const EventProgram& p) { return p.extensions.events[1].holdMs == 10000; }},
        {"event.4.jitter_px=5", [](const EventProgram& p) { return p.extensions.events[4].jitterPixels == 5; }},
        {"event.4.wait_jitter_ms=40", [](const EventProgram& p) { return p.extensions.events[4].waitJitterMs == 40; }},
        {"event.7.action=scroll-down",
         [](const EventProgram& p) { return p.extensions.events[7].action == ExtendedAction::ScrollDown; }},
        {"event.7.action=middle-double-click",
         [](const EventProgram& p) { return p.extensions.events[7].action == ExtendedAction::MiddleDoubleClick; }},
        {"event.8.action=right-drag",
         [](const EventProgram& p) { return p.extensions.events[8].action == ExtendedAction::RightDrag; }},
        {"event.7.notches=3", [](const EventProgram& p) { return p.extensions.events[7].notches == 3; }},
        {"event.7.notches=100", [](const EventProgram& p) { return p.extensions.events[7].notches == 100; }},
        {"event.8.to_x=900", [](const EventProgram& p) { return p.extensions.events[8].toX == 900; }},
        {"event.8.to_y=-32768", [](const EventProgram& p) { return p.extensions.events[8].toY == -32768; }},
        {"event.9.at_pointer=1", [](const EventProgram& p) { return p.extensions.events[9].atPointer; }},
    };
    for (const auto& c : cases) {
        const std::string file = ResetFileBytes(0) + Block({c.line});
        const Loaded loaded = Load(file);
        EXPECT_TRUE(c.loaded(loaded.program)) << c.line;
        EXPECT_EQ(loaded.problem, "") << c.line;
        // The record's wait line holds the rounded-up wait once saved.
        if (c.line.find("wait_ms") == std::string::npos) {
            // The whole file is compared, which also shows that the setting leaves the records as
            // they were.
            EXPECT_EQ(Saved(loaded.program), file) << c.line;
        }
    }
}

TEST(ExtensionBlock, AMillisecondWaitKeepsItsWaitRoundedUpInTheRecord) {
    // The record has room for whole seconds only, so it gets the wait rounded up and never 0: 1001
    // ms needs 2 s, and 86399999 ms gives 86400, just within the one-day cap.
    const struct {
        std::int32_t waitMs;
        std::int32_t recordSeconds;
    } cases[] = {{1, 1}, {250, 1}, {999, 1}, {1001, 2}, {1500, 2}, {86399999, 86400}};
    for (const auto& c : cases) {
        EventProgram program = ResetProgram();
        program.SelectEvent(2);
        program.SetEventWaitMs(c.waitMs);
        EXPECT_EQ(program.eventWait[2], c.recordSeconds) << c.waitMs;
        const std::string bytes = Saved(program);
        // Event 2's wait is line 9.
        const std::size_t line9 = [&] {
            std::size_t at = 0;
            for (int line = 1; line < 9; ++line) at = bytes.find('\n', at) + 1;
            return at;
        }();
        EXPECT_EQ(bytes.substr(line9, bytes.find('\n', line9) + 1 - line9), std::to_string(c.recordSeconds) + kEnd);
        EXPECT_EQ(AfterTheRecords(bytes), Block({"event.2.wait_ms=" + std::to_string(c.waitMs)}));

        // The block's exact wait wins over the rounded one in the record, while the record's value
        // stays available in seconds.
        const Loaded loaded = Load(bytes);
        EXPECT_EQ(loaded.program.extensions.events[2].waitMs, c.waitMs);
        EXPECT_EQ(loaded.program.eventWait[2], c.recordSeconds);
    }
    // Whole seconds stay whole seconds: nothing beyond the records.
    EventProgram program = ResetProgram();
    // A reset selects event 1, so the wait goes there. 3 is a single digit, like the 1 it
    // replaces, and with no block the size stays the same.
    program.SetEventWaitMs(3000);
    EXPECT_EQ(program.eventWait[1], 3);
    EXPECT_EQ(Saved(program).size(), 1984u);
}

// The record of an event with an extended action holds a move, so a reader
// of the 496 lines alone moves there and presses nothing.
TEST(ExtensionBlock, AnExtendedActionIsAMoveInTheRecord) {
    EventProgram program = ResetProgram();
    program.SelectEvent(3);
    program.SetEventAction(kMouseActionCount + 3);  // "Scroll Down", after the record's five
    program.extensions.events[3].notches = 3;
    EXPECT_EQ(program.eventAction[3], 4);
    EXPECT_EQ(program.extensions.events[3].action, ExtendedAction::ScrollDown);
    const std::string bytes = Saved(program);
    // A reset event is already a move, so choosing the scroll must leave the record part
    // unchanged; the action shows up in the block alone.
    EXPECT_EQ(bytes.substr(0, ResetFileBytes(0).size()), ResetFileBytes(0));
    EXPECT_EQ(AfterTheRecords(bytes), Block({"event.3.action=scroll-down", "event.3.notches=3"}));

    // A record edited by hand to say otherwise: the block's action plays.
    std::string edited = ResetFileBytes(0);
    // An event takes 20 bytes in a reset file, which puts the action digits of events 1, 2 and 3
    // at offsets 16, 36 and 56. Searching from 42 therefore finds the third one.
    edited.replace(edited.find("4\r\r\n", 14 * 3), 1, "0");  // event 3's action line: 0
    const Loaded loaded = Load(edited + Block({"event.3.action=left-drag"}));
    // Loading turns the contradicting 0 back into 4, so the record and the extended action agree
    // again in memory.
    EXPECT_EQ(loaded.program.eventAction[3], 4);
    EXPECT_EQ(loaded.program.extensions.events[3].action, ExtendedAction::LeftDrag);

    // Choosing one of the record's actions again drops the extended one.
    program.SetEventAction(1);
    EXPECT_EQ(program.eventAction[3], 1);
    EXPECT_EQ(program.extensions.events[3].action, ExtendedAction::FromRecord);
}

// The fields are set in nearly the reverse of the order expected in the file: the settings of the
// whole program come first, then the events by number. The order in which a user changed things
// must not show in the bytes.
TEST(ExtensionBlock, OnlySettingsThatDifferFromTheirDefaultsAreWrittenInAFixedOrder) {
    EventProgram program = ResetProgram();
    program.extensions.events[7].waitJitterMs = 3;
    program.extensions.events[2].holdMs = 50;
    program.extensions.events[2].jitterPixels = 4;
    program.extensions.durationMs = 60000;
    program.extensions.rounds = 2;
    // 60000 ms is written as 60, without decimals.
    EXPECT_EQ(AfterTheRecords(Saved(program)), Block({"rounds=2", "duration=60", "event.2.hold_ms=50",
                                                      "event.2.jitter_px=4", "event.7.wait_jitter_ms=3"}));
    // Back at the defaults, the file is the records alone again.
    program.extensions = ProgramExtensions{};
    // Setting a value to its default counts as not having set it: the comparison is with the
    // value, so no hold line appears.
    program.extensions.events[2].holdMs = kDefaultHoldMs;
    EXPECT_EQ(Saved(program), ResetFileBytes(0));
}

// Unknown keys are no problem to report. They are kept as text and written after the known
// settings in the order they came, which is why rounds moves ahead of event.7.sound.
TEST(ExtensionBlock, KeysThisVersionDoesNotKnowAreWrittenBackUnchanged) {
    const std::string file = ResetFileBytes(0) + Block({"event.7.sound=bell", "rounds=2", "colour=blue",
                                                        "event.8.to_z=900"});
    const Loaded loaded = Load(file);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(loaded.program.extensions.rounds, 2);
    EXPECT_EQ(AfterTheRecords(Saved(loaded.program)),
              Block({"rounds=2", "event.7.sound=bell", "colour=blue", "event.8.to_z=900"}));
}

TEST(ExtensionBlock, AValueThatCannotBeReadKeepsItsDefaultAndItsFirstLineIsNamed) {
    // Besides plain non-numbers, the cases step just outside the ranges: a hold of 10001, 0 or 101
    // notches, an x of 32768, event numbers 0 and 100. An event number with a leading zero, a
    // fourth decimal and an exponent are refused too.
    const struct {
        std::string line;
    } cases[] = {
        {"rounds=-1"},           {"rounds=three"},        {"duration=1.2345"},    {"duration=1e3"},
        {"duration=604800.001"}, {"event.4.hold_ms=abc"}, {"event.4.hold_ms=10001"}, {"event.4.wait_ms=0"},
        {"event.0.hold_ms=5"},   {"event.100.hold_ms=5"}, {"event.04.hold_ms=5"},  {"event.4.jitter_px= 5x"},
        {"no equals sign"},      {"=5"},                  {"event.4.action=scroll-sideways"},
        {"event.4.action=4"},    {"event.4.notches=0"},   {"event.4.notches=101"},  {"event.4.to_x=32768"},
        {"event.4.to_y=--5"},    {"event.4.at_pointer=2"}, {"event.4.at_pointer=yes"},
    };
    for (const auto& c : cases) {
        const Loaded loaded = Load(ResetFileBytes(0) + Block({"event.9.hold_ms=20", c.line, "rounds=7"}));
        // The lines around it still load.
        EXPECT_EQ(loaded.program.extensions.events[9].holdMs, 20) << c.line;
        EXPECT_EQ(loaded.program.extensions.rounds, 7) << c.line;
        // A refused value must leave nothing behind, neither a partial number nor one clamped to
        // the range.
        EXPECT_TRUE(loaded.program.extensions.events[4].IsDefault()) << c.line;
        EXPECT_EQ(loaded.program.extensions.durationMs, 0) << c.line;
        EXPECT_NE(loaded.problem.find("line 499 (\"" + c.line.substr(0, c.line.find_last_not_of(' ') + 1) + "\")"),
                  std::string::npos)
            << loaded.problem;
    }
    // One message covers the whole block: it quotes the first bad line, 498, and only counts the
    // other two.
    const Loaded several = Load(ResetFileBytes(0) + Block({"rounds=x", "duration=y", "event.1.hold_ms=z"}));
    EXPECT_NE(several.problem.find("line 498 (\"rounds=x\") and 2 more could not be read"), std::string::npos)
        << several.problem;
}

// A marker that differs in its number is not this marker, so its settings are skipped without a
// complaint. The last case is 5 MiB of text, more than the reading limit, and still loads because
// the records before it are complete. None of this text survives a save.
TEST(ExtensionBlock, SettingsWithoutTheMarkerAreIgnoredAsAnyTextAfterTheRecords) {
    for (const std::string& after : {std::string("rounds=3\r\r\nevent.4.hold_ms=0\r\r\n"),
                                     std::string("[Klikomat extensions 2]\r\r\nrounds=3\r\r\n"),
                                     std::string(5 << 20, 'x')}) {
        const Loaded loaded = Load(ResetFileBytes(0) + after);
        EXPECT_TRUE(loaded.program.extensions.IsDefault());
        EXPECT_EQ(loaded.problem, "");
        EXPECT_EQ(Saved(loaded.program), ResetFileBytes(0));
    }
}

// The marker has to be recognised whatever CRs precede the line feed; if they counted as part of
// the line, the whole block would be ignored.
TEST(ExtensionBlock, TheBlockIsReadWithAnyOfTheLineEndingsTheRecordsAccept) {
    for (const char* ending : {"\n", "\r\n", "\r\r\n"}) {
        std::string file = ResetFileBytes(0);
        file += std::string(kExtensionMarker) + ending + "rounds=4" + ending + "event.3.hold_ms=1" + ending;
        const Loaded loaded = Load(file);
        EXPECT_EQ(loaded.program.extensions.rounds, 4);
        EXPECT_EQ(loaded.program.extensions.events[3].holdMs, 1);
    }
}

// The unknown key x=y must go as well, or it would turn up in the next file saved from the reset
// program. The event's wait returns to 1 second along with the loss of its 1500 ms.
TEST(ExtensionBlock, AResetDropsEverySettingBeyondTheRecords) {
    Loaded loaded = Load(ResetFileBytes(0) + Block({"rounds=3", "event.5.wait_ms=1500", "x=y"}));
    ASSERT_FALSE(loaded.program.extensions.IsDefault());
    loaded.program.ResetProgram();
    EXPECT_TRUE(loaded.program.extensions.IsDefault());
    EXPECT_EQ(loaded.program.eventWait[5], 1);
}

}  // namespace
}  // namespace klikomat
